#pragma once

// Where the channel grid's editing goes, as rules over the table: which cell
// a key or a click edits, and where Enter moves the current cell. Plain C++;
// the grid editor applies them to the widgets.

#include "model/grid_cell.h"

#include <optional>

namespace rv47 {

class ChannelTable;

/// True for the columns the grid hides (width 0): still decoded and encoded.
bool isHiddenGridColumn(int column);

/// The column a key or a click in (row, column) edits instead: an empty
/// channel is edited at its receive frequency only (whichever its column),
/// and the encode tone of a channel without a transmit frequency at that
/// frequency; none when the cell is edited as it is.
std::optional<int> editedInstead(const ChannelTable& table, int row, int column);

/// The cell after Enter in the frequency editor: the next column of the row.
GridCell cellAfterFrequencyEnter(GridCell current);

/// The cell after Enter in a tone or option editor: the next shown column,
/// past the encode tone of a channel without a transmit frequency; after the
/// last column the receive frequency of the next channel, from the last
/// channel back to the first. The hidden columns count as shown while the
/// window shows all columns.
GridCell cellAfterChoiceEnter(const ChannelTable& table, GridCell current,
                              bool allColumnsShown = false);

} // namespace rv47
