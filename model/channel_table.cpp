/*
 * Moves channels between the image's records and the grid's texts, and keeps the table in the
 * shape the channel count asks for. Grid row i belongs to record and map bit i - 1. Edits stay as
 * texts in the table until storeChannels encodes them, while loadChannels overwrites those texts
 * with what the image holds. A change of shape therefore has to store first, then resize, then
 * load, which is the path chooseSetting takes.
 */
#include "model/channel_table.h"

#include "model/app_state.h"
#include "model/channel.h"
#include "model/document.h"
#include "model/frequency.h"
#include "model/numbers.h"
#include "model/settings.h"
#include "model/strings.h"
#include "model/tones.h"

#include <algorithm>
#include <optional>

namespace rv47 {

namespace {

// Rows the codecs walk: the grid's channel rows, never past the table or
// the 99 channel records.
int channelRowEnd(const AppState& s) {
    // An exclusive end of at most 100, so the last row walked is 99 and the last record 98.
    // gridRows and the table can differ for a moment, as when chooseSetting sets gridRows before
    // the table is resized.
    return std::min({s.gridRows, s.channels.rows(), kMaxGridRows});
}

// Header texts of the columns; the tone columns put "CTCSS/DCS " in front.
struct ColumnHeader {
    std::optional<TextId> prefix;
    TextId text;
};
constexpr std::array<ColumnHeader, kGridCols> kHeaders = {{
    {std::nullopt, str::kGridChannel},
    {std::nullopt, str::kGridRxFreq},
    {std::nullopt, str::kGridTxFreq},
    {FixedText::GridTonePrefix, str::kGridDecode},
    {FixedText::GridTonePrefix, str::kGridEncode},
    {std::nullopt, str::kTxPower},
    {std::nullopt, str::kGridBandwidth},
    {std::nullopt, str::kGridBcl},
    {std::nullopt, str::kGridScanAdd},
    {std::nullopt, FixedText::GridOption},
    {std::nullopt, FixedText::GridScramblerNo},
}};

} // namespace

void ChannelTable::resize(int rows) {
    // A negative count would turn into a huge size in the cast, so it becomes 0.
    cells_.resize(static_cast<std::size_t>(std::max(rows, 0)));
}

// The static empty string lets a position outside the table still return a reference that outlives
// the call. A reference to a real cell is good only until that cell is set again or the table is
// resized.
const std::string& ChannelTable::cell(int row, int column) const {
    static const std::string empty;
    if (row < 0 || row >= rows() || column < 0 || column >= kGridCols)
        return empty;
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

void ChannelTable::setCell(int row, int column, std::string text) {
    if (row < 0 || row >= rows() || column < 0 || column >= kGridCols)
        return;
    cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = std::move(text);
}

std::string gridHeaderText(int column, int languageIndex) {
    if (column < 0 || column >= kGridCols)
        return {};
    const ColumnHeader& h = kHeaders[static_cast<std::size_t>(column)];
    return (h.prefix ? textOf(*h.prefix, languageIndex) : std::string()) +
           textOf(h.text, languageIndex);
}

void writeGridHeader(AppState& state) {
    for (int c = 0; c < kGridCols; ++c)
        state.channels.setCell(0, c, gridHeaderText(c, state.languageIndex));
}

void loadChannels(AppState& state) {
    ChannelTable& t = state.channels;
    const int lang = state.languageIndex;
    const NumberFormat& format = state.numberFormat;
    const int end = channelRowEnd(state);
    for (int i = 1; i < end; ++i) {
        const std::optional<Channel> channel = usedChannel(state.image, i - 1);
        if (!channel) {
            // The empty text clears columns 1 to 10 and leaves the channel number, so nothing from
            // an earlier load stays behind.
            setChannelRx(state, i, {});
            continue;
        }
        t.setCell(i, col::kRxFreq, frequencyText(*channel->rxHz, format));
        t.setCell(i, col::kDecTone, toneText(channel->rxTone, lang));
        decodeOptionColumns(t, i, *channel, lang);
        if (!channel->txHz) {
            // Receive-only: the transmit cell and the encode tone may still hold texts of an
            // earlier load and are emptied; the options decoded above stay.
            setChannelTx(state, i, {});
            continue;
        }
        t.setCell(i, col::kTxFreq, frequencyText(*channel->txHz, format));
        t.setCell(i, col::kEncTone, toneText(channel->txTone, lang));
    }
}

void storeChannels(AppState& state) {
    const ChannelTable& t = state.channels;
    RadioImage& image = state.image;
    const int lang = state.languageIndex;
    const int end = channelRowEnd(state);
    for (int i = 1; i < end; ++i) {
        const int k = i - 1;
        // The receive cell alone decides whether a channel exists. When it is empty the record is
        // cleared, whatever the other cells hold, and both map bits are set.
        if (t.cell(i, col::kRxFreq).empty()) {
            image.channel(k).clear();
            image.emptyMap().set(k);
            image.scanSkipMap().set(k);
            continue;
        }
        image.emptyMap().reset(k);
        // Over what the record holds: a text that names no value keeps it.
        Channel channel = decodeChannel(image.channel(k));
        frequencyFromCell(t.cell(i, col::kRxFreq), channel.rxHz);
        // An empty cell removes the transmit frequency and makes the channel receive-only, whereas
        // an unreadable text keeps the record's value.
        frequencyFromCell(t.cell(i, col::kTxFreq), channel.txHz);
        channel.rxTone = toneFromCell(t.cell(i, col::kDecTone), lang, channel.rxTone);
        channel.txTone = toneFromCell(t.cell(i, col::kEncTone), lang, channel.txTone);
        // The map holds skips, so its bit is scanAdd inverted; it is left alone when
        // encodeOptionColumns returns false.
        if (encodeOptionColumns(t, i, channel, lang))
            image.scanSkipMap().set(k, !channel.scanAdd);
        encodeChannel(channel, image.channel(k));
    }
}

void applyChannelCount(AppState& state) {
    state.gridRows = std::clamp(state.gridRows, kMinGridRows, kMaxGridRows);
    state.gridColumns = kGridCols;
    state.channels.resize(state.gridRows);
    // Rows added by the resize are empty and need their numbers.
    for (int i = 1; i < state.gridRows; ++i)
        state.channels.setCell(i, col::kNumber, std::to_string(i));
    // Back to the first channel's receive cell, as the former position may lie in a row that is
    // gone.
    state.editRow = 1;
    state.editColumn = 1;
}

void chooseSetting(AppState& state, int index) {
    if (index != 3)
        return;
    int p = state.panel.combos[kChannelCountCombo];
    if (p < 0) // no count chosen: the grid keeps its shape
        p = state.gridRows - 2;
    // Entry p stands for p + 1 channels, hence p + 2 grid rows with the header: entry 15 gives 16
    // channels in 17 rows. The clamp keeps n within 2 to 100.
    p = std::clamp(p, 0, kMaxGridRows - 2);
    const int n = p + 2;
    if (n != state.gridRows) {
        // Has to run before gridRows changes, since storeChannels walks no more rows than gridRows
        // says.
        storeChannels(state); // channels that drop out of view keep their data
        state.gridRows = n;
        applyChannelCount(state);
        loadChannels(state);
    }
    // loadImage reshapes the table when these two differ, so they are kept equal here.
    state.previousGridRows = state.gridRows;
    auto& entries = state.panel.workingChannels;
    entries.clear();
    for (int c = 1; c < n; ++c)
        entries.push_back(std::to_string(c));
    state.panel.combos[kWorkingChannelCombo] = 0;
}

void commitEdits(AppState& state) {
    storeChannels(state);
    storeSettings(state);
    // Comes after both stores so that the repair works on the image they leave.
    repairWorkingChannel(state);
    // The panel shows the working channel the image now holds.
    selectStoredWorkingChannel(state);
    // No snapshot: the document counts as saved only once a save succeeded.
}

CheckedFreq commitCellText(AppState& state, int row, int column, std::string_view text) {
    switch (column) {
    case col::kRxFreq:
        return setChannelRx(state, row, text);
    case col::kTxFreq:
        return setChannelTx(state, row, text);
    case col::kDecTone:
    case col::kEncTone:
        state.channels.setCell(row, column, normaliseToneText(text, state.languageIndex));
        return {};
    default:
        // The channel number in column 0 cannot be edited; a text for it is dropped.
        if (column > col::kNumber)
            state.channels.setCell(row, column, std::string(text));
        return {};
    }
}

} // namespace rv47
