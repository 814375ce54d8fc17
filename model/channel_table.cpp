#include "model/channel_table.h"

#include "model/app_state.h"
#include "model/document.h"
#include "model/frequency.h"
#include "model/numbers.h"
#include "model/settings.h"
#include "model/strings.h"
#include "model/tones.h"

#include <algorithm>

namespace rv47 {

namespace {

constexpr std::uint8_t kEmptyByte = 0xFF;

std::string str(int n, const AppState& s) {
    return resString(n, s.LanguageIndex);
}

// Rows the codecs walk: the grid's channel rows, never past the table or
// the 99 channel records.
int channelRowEnd(const AppState& s) {
    return std::min({s.GridRows, s.Channels.rows(), kMaxGridRows});
}

void setMapBit(AppState& s, std::size_t map, int k, bool on) {
    std::uint8_t& b = s.Image.at(map + static_cast<std::size_t>(k / 8));
    const auto bit = static_cast<std::uint8_t>(1u << (k % 8));
    b = on ? static_cast<std::uint8_t>(b | bit) : static_cast<std::uint8_t>(b & ~bit);
}

void setBits(std::uint8_t& b, std::uint8_t mask, bool on) {
    b = on ? static_cast<std::uint8_t>(b | mask) : static_cast<std::uint8_t>(b & ~mask);
}

// Option texts of offsets 12 and 13 into columns 5..10 of a row.
void decodeOptions(AppState& s, int row, int k) {
    const std::uint8_t o = s.Image.at(k, layout::kOptions);
    ChannelTable& t = s.Channels;
    t.setCell(row, col::kPower, str((o & layout::kHighPowerBit) ? str::kHigh : str::kLow, s));
    t.setCell(row, col::kBandwidth, str((o & layout::kWideBit) ? str::kWide : str::kNarrow, s));
    switch (o & layout::kBclMask) {
    case layout::kBclCarrier:
        t.setCell(row, col::kBcl, str(str::kCarrier, s));
        break;
    case layout::kBclQt:
        t.setCell(row, col::kBcl, text(FixedText::BclQtDqt, s.LanguageIndex));
        break;
    default:
        t.setCell(row, col::kBcl, str(str::kOff, s));
        break;
    }
    t.setCell(row, col::kScanAdd, str((o & layout::kScanAddBit) ? str::kYes : str::kNo, s));
    switch (o & layout::kOptionMask) {
    case layout::kOptionScrambler:
        t.setCell(row, col::kOption, str(str::kScrambler, s));
        break;
    case layout::kOptionCompander:
        t.setCell(row, col::kOption, str(str::kCompander, s));
        break;
    default:
        t.setCell(row, col::kOption, str(str::kOff, s));
        break;
    }
    const int n = s.Image.at(k, layout::kScramblerNo) & layout::kScramblerNoMask;
    t.setCell(row, col::kScramblerNo, std::to_string(n <= 7 ? n : 0));
}

// Columns 5..10 of a used channel into offsets 12 and 13; a text the
// current language does not know leaves its bits as they are.
void encodeOptions(AppState& s, int row, int k) {
    const ChannelTable& t = s.Channels;
    std::uint8_t& o = s.Image.at(k, layout::kOptions);

    const std::string& power = t.cell(row, col::kPower);
    if (power == str(str::kHigh, s))
        setBits(o, layout::kHighPowerBit, true);
    else if (power == str(str::kLow, s))
        setBits(o, layout::kHighPowerBit, false);

    const std::string& width = t.cell(row, col::kBandwidth);
    if (width == str(str::kWide, s))
        setBits(o, layout::kWideBit, true);
    else if (width == str(str::kNarrow, s))
        setBits(o, layout::kWideBit, false);

    const std::string& bcl = t.cell(row, col::kBcl);
    setBits(o, layout::kBclMask, false);
    if (bcl == str(str::kCarrier, s))
        setBits(o, layout::kBclCarrier, true);
    else if (bcl == text(FixedText::BclQtDqt, s.LanguageIndex))
        setBits(o, layout::kBclQt, true);

    const std::string& scan = t.cell(row, col::kScanAdd);
    if (scan == str(str::kYes, s)) {
        setBits(o, layout::kScanAddBit, true);
        setMapBit(s, layout::kScanSkipMap, k, false);
    } else if (scan == str(str::kNo, s)) {
        setBits(o, layout::kScanAddBit, false);
        setMapBit(s, layout::kScanSkipMap, k, true);
    }

    const std::string& option = t.cell(row, col::kOption);
    setBits(o, layout::kOptionMask, false);
    if (option == str(str::kScrambler, s))
        setBits(o, layout::kOptionScrambler, true);
    else if (option == str(str::kCompander, s))
        setBits(o, layout::kOptionCompander, true);

    // The scrambler number as the cell gives it; a cell without a number
    // 0..15 keeps the stored one.
    const std::string& number = t.cell(row, col::kScramblerNo);
    if (startsWithNumber(number)) {
        const double n = roundHalfEven(leadingNumber(number));
        if (n >= 0 && n <= layout::kScramblerNoMask) {
            std::uint8_t& b = s.Image.at(k, layout::kScramblerNo);
            b = static_cast<std::uint8_t>((b & ~layout::kScramblerNoMask) | static_cast<int>(n));
        }
    }
}

} // namespace

void ChannelTable::resize(int rows) {
    cells_.resize(static_cast<std::size_t>(std::max(rows, 0)));
}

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
    const int lang = languageIndex;
    switch (column) {
    case col::kNumber:
        return resString(str::kGridChannel, lang);
    case col::kRxFreq:
        return resString(str::kGridRxFreq, lang);
    case col::kTxFreq:
        return resString(str::kGridTxFreq, lang);
    case col::kDecTone:
        return text(FixedText::GridTonePrefix, lang) + resString(str::kGridDecode, lang);
    case col::kEncTone:
        return text(FixedText::GridTonePrefix, lang) + resString(str::kGridEncode, lang);
    case col::kPower:
        return resString(str::kTxPower, lang);
    case col::kBandwidth:
        return resString(str::kGridBandwidth, lang);
    case col::kBcl:
        return resString(str::kGridBcl, lang);
    case col::kScanAdd:
        return resString(str::kGridScanAdd, lang);
    case col::kOption:
        return text(FixedText::GridOption, lang);
    case col::kScramblerNo:
        return text(FixedText::GridScramblerNo, lang);
    default:
        return {};
    }
}

std::vector<std::string> optionColumnEntries(int column, int languageIndex) {
    const int lang = languageIndex;
    switch (column) {
    case col::kPower:
        return {resString(str::kHigh, lang), resString(str::kLow, lang)};
    case col::kBandwidth:
        return {resString(str::kWide, lang), resString(str::kNarrow, lang)};
    case col::kBcl:
        return {resString(str::kOff, lang), resString(str::kCarrier, lang),
                text(FixedText::BclQtDqt, lang)};
    case col::kScanAdd:
        return {resString(str::kNo, lang), resString(str::kYes, lang)};
    case col::kOption:
        return {resString(str::kOff, lang), resString(str::kScrambler, lang),
                resString(str::kCompander, lang)};
    case col::kScramblerNo:
        return {"1", "2", "3", "4", "5", "6", "7", "8"};
    default:
        return {};
    }
}

void writeGridHeader(AppState& state) {
    for (int c = 0; c < kGridCols; ++c)
        state.Channels.setCell(0, c, gridHeaderText(c, state.LanguageIndex));
}

bool channelMapBit(const AppState& state, std::size_t mapAddress, int k) {
    if (k < 0 || k >= layout::kChannelRows)
        return true;
    return (state.Image.at(mapAddress + static_cast<std::size_t>(k / 8)) >> (k % 8)) & 1;
}

void RefreshChData(AppState& state) {
    ChannelTable& t = state.Channels;
    const int end = channelRowEnd(state);
    for (int i = 1; i < end; ++i) {
        const int k = i - 1;
        const std::string rx = DecodeFreq(state, Side::Rx, k);
        if (rx.empty() || channelMapBit(state, layout::kEmptyMap, k)) {
            setChannelRx(state, i, {});
            continue;
        }
        t.setCell(i, col::kRxFreq, rx);
        t.setCell(i, col::kDecTone, DecodeTone(state, Side::Rx, k));
        decodeOptions(state, i, k);
        const std::string tx = DecodeFreq(state, Side::Tx, k);
        if (tx.empty()) {
            setChannelTx(state, i, {});
            continue;
        }
        t.setCell(i, col::kTxFreq, tx);
        t.setCell(i, col::kEncTone, DecodeTone(state, Side::Tx, k));
    }
}

void StoreChData(AppState& state) {
    if (state.Hooks.commitOpenEditors)
        state.Hooks.commitOpenEditors();
    const ChannelTable& t = state.Channels;
    const int end = channelRowEnd(state);
    for (int i = 1; i < end; ++i) {
        const int k = i - 1;
        if (t.cell(i, col::kRxFreq).empty()) {
            for (auto& b : state.Image.row(k))
                b = kEmptyByte;
            setMapBit(state, layout::kEmptyMap, k, true);
            setMapBit(state, layout::kScanSkipMap, k, true);
            continue;
        }
        setMapBit(state, layout::kEmptyMap, k, false);
        EncodeFreq(state, Side::Rx, k, t.cell(i, col::kRxFreq));
        EncodeFreq(state, Side::Tx, k, t.cell(i, col::kTxFreq));
        EncodeTone(state, Side::Rx, k, t.cell(i, col::kDecTone));
        EncodeTone(state, Side::Tx, k, t.cell(i, col::kEncTone));
        encodeOptions(state, i, k);
    }
}

void RefreshChannelOP(AppState& state) {
    state.GridRows = std::clamp(state.GridRows, kMinGridRows, kMaxGridRows);
    state.GridCols = kGridCols;
    state.Channels.resize(state.GridRows);
    for (int i = 1; i < state.GridRows; ++i)
        state.Channels.setCell(i, col::kNumber, std::to_string(i));
    state.EditRow = 1;
    state.EditColumn = 1;
}

void Combo1_Click(AppState& state, int index) {
    if (index != 3)
        return;
    int p = state.Panel.Combo1[3];
    if (p < 0) // no count chosen: the grid keeps its shape
        p = state.GridRows - 2;
    p = std::clamp(p, 0, kMaxGridRows - 2);
    const int n = p + 2;
    if (n != state.GridRows) {
        StoreChData(state); // channels that drop out of view keep their data
        state.GridRows = n;
        RefreshChannelOP(state);
        RefreshChData(state);
    }
    state.PreviousRows = state.GridRows;
    auto& entries = state.Panel.WorkingChannels;
    entries.clear();
    for (int c = 1; c < n; ++c)
        entries.push_back(std::to_string(c));
    state.Panel.Combo1[4] = 0;
}

void CommitEdits(AppState& state) {
    StoreChData(state);
    StoreData(state);
    repairWorkingChannel(state);
    // The panel shows the working channel the image now holds.
    selectStoredWorkingChannel(state);
    // No snapshot: the document counts as saved only once a save succeeded.
}

} // namespace rv47
