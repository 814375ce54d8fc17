/*
 * Stateless rules over cell texts and column widths: one redirects an edit to the frequency it
 * depends on, the others compute where Enter goes, and nothing here writes to the table.
 */
#include "model/channel_grid_rules.h"

#include "model/channel_table.h"

namespace rv47 {

bool isHiddenGridColumn(int column) {
    return column >= 0 && column < kGridCols &&
           kGridColumnWidths[static_cast<std::size_t>(column)] == 0;
}

std::optional<int> editedInstead(const ChannelTable& table, int row, int column) {
    if (table.cell(row, col::kRxFreq).empty())
        return col::kRxFreq;
    if (column == col::kEncTone && table.cell(row, col::kTxFreq).empty())
        return col::kTxFreq;
    return std::nullopt;
}

GridCell cellAfterFrequencyEnter(GridCell current) {
    return {current.row, current.column + 1};
}

GridCell cellAfterChoiceEnter(const ChannelTable& table, GridCell current, bool allColumnsShown) {
    const int lastRow = table.rows() - 1;
    GridCell next = current;
    // Steps at least once, then on past hidden columns: from column 8 it passes 9 and 10 and lands
    // on column 1 of the next row.
    do {
        // An empty encode tone marks a receive-only channel, as setChannelTx clears both transmit
        // cells together.
        if (next.column == col::kDecTone && table.cell(next.row, col::kEncTone).empty()) {
            next.column = col::kPower;
        } else if (next.column >= kGridCols - 1) {
            next.column = col::kRxFreq;
            next.row = next.row >= lastRow ? 1 : next.row + 1;
        } else {
            ++next.column;
        }
    } while (!allColumnsShown && isHiddenGridColumn(next.column));
    return next;
}

} // namespace rv47
