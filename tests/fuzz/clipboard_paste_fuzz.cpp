// A paste of arbitrary clipboard contents. As text: the splitting and the
// checks end on every input, and what a paste accepts survives a round trip:
// the pasted channels, copied as text (in the other language) and pasted
// into another window, are the same channels to the bit as the window holds
// them. Pasted on a cell: the plan stays within the grid. As the program's
// own form: a block is taken exactly or refused.

#include "model/app_state.h"
#include "model/cell_paste.h"
#include "model/channel_clipboard.h"
#include "model/channel_table.h"
#include "model/document.h"
#include "model/row_operations.h"
#include "model/settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using namespace rv47;

void check(bool condition) {
    if (!condition)
        std::abort();
}

// A window with every channel shown, as after start.
AppState window(int languageIndex) {
    AppState s;
    AppSettings prefs;
    prefs.languageIndex = static_cast<std::uint8_t>(languageIndex);
    prefs.gridRows = static_cast<std::uint8_t>(layout::kChannelRows + 1);
    startupState(s, prefs);
    loadChannels(s);
    loadSettings(s);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    static const AppState english = window(0);
    static const AppState chinese = window(1);
    AppState first = english;
    const CheckedPaste paste = checkPastedText(first, parseChannelText(text));
    (void)pasteProblemText(paste, 0, 0);
    const std::vector<int> written = applyPastedRows(first, paste, 0, layout::kChannelRows);
    std::size_t usable = 0;
    for (std::size_t i = 0; i < paste.rows.size() && i < layout::kChannelRows; ++i)
        usable += paste.rows[i].usable ? 1 : 0;
    check(written.size() == usable);
    // The channels as the window holds them: shown, and stored at the next
    // commit.
    loadChannels(first);
    storeChannels(first);

    std::vector<int> gridRows;
    for (int k : written)
        gridRows.push_back(k + 1);
    const std::string copied = channelsAsText(first.channels, gridRows, 1);

    AppState second = chinese;
    const CheckedPaste again = checkPastedText(second, parseChannelText(copied));
    check(again.rows.size() == written.size());
    for (const CheckedRow& row : again.rows)
        check(row.usable);
    const std::vector<int> rewritten = applyPastedRows(second, again, 0, layout::kChannelRows);
    check(rewritten.size() == written.size());

    std::vector<int> at;
    for (std::size_t i = 0; i < written.size(); ++i)
        at.push_back(static_cast<int>(i));
    check(copyChannels(first.image, written) == copyChannels(second.image, at));

    // The same text pasted on a cell: planned on a copy, every row it writes
    // a grid row, every changed cell a shown one.
    static const std::vector<int> shown = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    AppState onCell = english;
    const CellPastePlan plan =
        planCellPaste(onCell, {1, col::kRxFreq}, splitPastedCells(text).rows, shown);
    check(onCell.channels == english.channels);
    for (const auto& [row, cells] : plan.rows)
        check(row >= 1 && row < onCell.gridRows);
    for (const GridCell& cell : plan.changed)
        check(cell.row >= 1 && cell.row < onCell.gridRows && cell.column >= col::kRxFreq &&
              cell.column < kGridCols);
    applyCellPaste(onCell, plan);
    (void)cellPasteProblemText(plan, 1);

    // The same bytes as the program's own form: exact or refused.
    if (const auto slots = decodeChannelBlock(text))
        check(encodeChannelBlock(*slots) == text);
    return 0;
}
