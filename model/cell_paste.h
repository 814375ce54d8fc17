#pragma once

// A paste on a cell, as a spreadsheet does it: the pasted text's lines and
// fields fill the grid from that cell to the right, over the columns the grid
// shows, and down. Every value goes in as typing it into its cell would: the
// frequency editor's keys and checkFrequency (an offset from the Rx Freq in the
// transmit cell), the tone editor's keys and normalisation, an entry of the
// option lists in either language. Cells typing cannot reach (any cell of an
// empty channel but its Rx Freq, the encode tone of a channel without a Tx
// Freq) and values typing could not produce are refused and named; the
// others are pasted. The plan is worked out on a copy; the document changes
// only when the window applies it.

#include "model/channel_table.h"
#include "model/grid_cell.h"
#include "model/undo_stack.h"

#include <array>
#include <string>
#include <vector>

namespace rv47 {

struct AppState;

enum class CellRefusal {
    BadValue, ///< no typing gives this value
    NoRxFreq, ///< the channel is empty, or an offset has nothing to add to
    NoTxFreq, ///< the encode tone of a channel that does not transmit
};

struct RefusedCell {
    GridCell cell;
    std::string value;
    CellRefusal reason = CellRefusal::BadValue;
};

struct CellPastePlan {
    /// Grid rows the paste writes, with all their texts as they end up.
    std::vector<std::pair<int, std::array<std::string, kGridCols>>> rows;
    /// Cells whose text the paste really changes, row by row.
    std::vector<GridCell> changed;
    std::vector<RefusedCell> refused;
    bool outOfRange = false; ///< a frequency lay outside the band (corrected, as typed)
    int linesLeftOut = 0;    ///< lines of the text below the last channel
};

/// The paste of fields (lines of values, as splitPastedCells gives them) on
/// the cell at, over shownColumns (grid columns in display order).
CellPastePlan planCellPaste(const AppState& state, GridCell at,
                            const std::vector<std::vector<std::string>>& fields,
                            const std::vector<int>& shownColumns);

/// The plan's rows into the grid's texts (the window then records the edit).
void applyCellPaste(AppState& state, const CellPastePlan& plan);

/// The undo step's name: "Paste channel 21 Tx Freq", "Paste channels 3-5 Rx
/// Freq", "Paste channels 3-5" (several columns).
StepLabel cellPasteLabel(const CellPastePlan& plan);

/// The one message naming the refused cells and the lines left out; "" when
/// everything went in.
std::string cellPasteProblemText(const CellPastePlan& plan, int languageIndex);

} // namespace rv47
