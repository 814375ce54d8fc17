/*
 * Plans a paste by typing its fields into a scratch copy of the grid, then compares copy and
 * original to find what changed. planCellPaste walks the lines and fields and leaves each value to
 * typeInto, which either commits it to the copy or returns the reason for refusing it. The state
 * passed in stays as it is until applyCellPaste writes the finished rows into it. The step label
 * and the problem text are built from the plan alone.
 */
#include "model/cell_paste.h"

#include "model/app_state.h"
#include "model/channel_clipboard.h"
#include "model/frequency.h"
#include "model/strings.h"
#include "model/text_format.h"
#include "model/tx_offset.h"

#include <algorithm>
#include <map>
#include <optional>

namespace rv47 {

namespace {

constexpr std::size_t kListedCells = 20; // refused cells named one by one

// What typing value into (row, column) of probe stores; the refusal otherwise.
std::optional<CellRefusal> typeInto(AppState& probe, const PasteRules& rules, int row, int column,
                                    const std::string& value, bool& outOfRange) {
    // The checks read the copy, so an Rx Freq typed by an earlier field of the same line already
    // counts: pasting two frequencies from the Rx Freq cell of an empty channel fills that cell
    // first, and the Tx Freq then passes this test.
    ChannelTable& t = probe.channels;
    if (column != col::kRxFreq && t.cell(row, col::kRxFreq).empty())
        return CellRefusal::NoRxFreq;
    switch (column) {
    case col::kRxFreq:
    case col::kTxFreq: {
        const bool transmit = column == col::kTxFreq;
        if (!value.empty() && !typeableFrequency(value, transmit))
            return CellRefusal::BadValue;
        std::string typed = value;
        if (transmit && isTxOffset(typed)) {
            const auto sum = txOffsetSum(t.cell(row, col::kRxFreq), typed, probe.numberFormat);
            if (!sum)
                return CellRefusal::BadValue;
            typed = *sum;
        }
        // The commit stands left of the || so that it runs for each value; with the operands
        // swapped, one out-of-range frequency would stop later ones from being stored.
        outOfRange = commitCellText(probe, row, column, typed).outOfRange || outOfRange;
        return std::nullopt;
    }
    case col::kDecTone:
    case col::kEncTone: {
        if (t.cell(row, column).empty())
            return CellRefusal::NoTxFreq; // the encode tone of a receive-only channel
        const auto tone = rules.tone(value);
        if (!tone)
            return CellRefusal::BadValue;
        commitCellText(probe, row, column, *tone);
        return std::nullopt;
    }
    default: {
        const auto option = rules.option(column, value);
        if (!option)
            return CellRefusal::BadValue;
        commitCellText(probe, row, column, *option);
        return std::nullopt;
    }
    }
}

} // namespace

CellPastePlan planCellPaste(const AppState& state, GridCell at,
                            const std::vector<std::vector<std::string>>& fields,
                            const std::vector<int>& shownColumns) {
    CellPastePlan plan;
    // The columns from the cell on, as the grid shows them.
    std::vector<int> columns;
    const auto first = std::find(shownColumns.begin(), shownColumns.end(), at.column);
    // A start cell in a hidden column, the number column or the header row gives an empty plan.
    if (first == shownColumns.end() || at.column == col::kNumber || at.row < 1)
        return plan;
    for (auto c = first; c != shownColumns.end(); ++c)
        if (*c != col::kNumber)
            columns.push_back(*c);

    // Typed on a copy with what the checks read: the band, the language, the number format.
    AppState probe;
    // The rest of the copy keeps its defaults, so a rule in commitCellText that comes to read
    // another field of the state needs that field copied here too.
    probe.languageIndex = state.languageIndex;
    probe.bandLow = state.bandLow;
    probe.bandHigh = state.bandHigh;
    probe.numberFormat = state.numberFormat;
    probe.gridRows = state.gridRows;
    probe.channels = state.channels;
    const PasteRules rules(state);
    const int lastRow = state.channels.rows() - 1;

    std::vector<int> touched;
    for (std::size_t line = 0; line < fields.size(); ++line) {
        const int row = at.row + static_cast<int>(line);
        if (row > lastRow) {
            // With 17 grid rows the last row is 16: five lines pasted at row 15 fill rows 15 and
            // 16, and the third line, index 2, leaves 5 - 2 = 3 out.
            plan.linesLeftOut = static_cast<int>(fields.size() - line);
            break;
        }
        const std::vector<std::string>& values = fields[line];
        for (std::size_t i = 0; i < values.size() && i < columns.size(); ++i) {
            const int column = columns[i];
            const std::string& value = values[i];
            // A blank field leaves its cell alone, except that a blank Rx or
            // Tx Freq is typed as one (it empties the channel or makes it
            // receive-only).
            if (value.empty() && column != col::kRxFreq && column != col::kTxFreq)
                continue;
            if (const auto refusal = typeInto(probe, rules, row, column, value, plan.outOfRange)) {
                // A refused blank is not reported, since no value was lost; a blank Tx Freq on an
                // empty channel is such a case.
                if (!value.empty())
                    plan.refused.push_back({{row, column}, value, *refusal});
                continue;
            }
        }
        touched.push_back(row);
    }
    // Whole rows are compared, not just the pasted columns, because one commit can alter other
    // cells, as when a blank Rx Freq empties the channel. Typing the text a cell already has
    // leaves no change.
    for (int row : touched) {
        std::array<std::string, kGridCols> cells;
        bool rowChanged = false;
        for (int c = 0; c < kGridCols; ++c) {
            cells[static_cast<std::size_t>(c)] = probe.channels.cell(row, c);
            if (probe.channels.cell(row, c) != state.channels.cell(row, c)) {
                plan.changed.push_back({row, c});
                rowChanged = true;
            }
        }
        if (rowChanged)
            plan.rows.emplace_back(row, std::move(cells));
    }
    return plan;
}

void applyCellPaste(AppState& state, const CellPastePlan& plan) {
    // Entire rows are written, so the plan must be applied to the state it was made from; texts
    // edited in between would be overwritten.
    for (const auto& [row, cells] : plan.rows)
        for (int c = col::kRxFreq; c < kGridCols; ++c)
            state.channels.setCell(row, c, cells[static_cast<std::size_t>(c)]);
}

StepLabel cellPasteLabel(const CellPastePlan& plan) {
    StepLabel label{StepKind::PasteCells};
    if (plan.changed.empty())
        return label;
    int firstRow = plan.changed.front().row;
    int lastRow = firstRow;
    std::map<int, int> columns;
    for (const GridCell& cell : plan.changed) {
        firstRow = std::min(firstRow, cell.row);
        lastRow = std::max(lastRow, cell.row);
        ++columns[cell.column];
    }
    label.channel = firstRow;
    // The count is the span from first to last changed row: changes in rows 3 and 5 alone give 3.
    label.count = lastRow - firstRow + 1;
    // 0 stands for changes in several columns.
    label.column = columns.size() == 1 ? columns.begin()->first : 0;
    return label;
}

std::string cellPasteProblemText(const CellPastePlan& plan, int lang) {
    std::string lines;
    for (std::size_t i = 0; i < plan.refused.size() && i < kListedCells; ++i) {
        const RefusedCell& r = plan.refused[i];
        std::string line =
            fillIn(text(FixedText::StepChannel, lang), {std::to_string(r.cell.row)}) + " " +
            fillIn(text(FixedText::PasteBadValue, lang),
                   {gridHeaderText(r.cell.column, lang), r.value});
        if (r.reason == CellRefusal::NoRxFreq)
            line += text(FixedText::EditStepSeparator, lang) + text(FixedText::CellPasteNoRx, lang);
        else if (r.reason == CellRefusal::NoTxFreq)
            line += text(FixedText::EditStepSeparator, lang) + text(FixedText::CellPasteNoTx, lang);
        lines += "\n" + line;
    }
    // With 23 refused cells, 20 are named and this line gives the remaining 3.
    if (plan.refused.size() > kListedCells)
        lines += "\n" + fillIn(text(FixedText::CellPasteMoreBadCells, lang),
                               {std::to_string(plan.refused.size() - kListedCells)});
    std::string out;
    if (!lines.empty())
        out = text(FixedText::CellPasteBadCells, lang) + lines;
    if (plan.linesLeftOut > 0) {
        if (!out.empty())
            out += "\n";
        out += fillIn(text(FixedText::CellPastePastLastRow, lang),
                      {std::to_string(plan.linesLeftOut)});
    }
    return out;
}

} // namespace rv47
