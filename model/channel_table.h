#pragma once

// The channel grid as data: gridRows rows x 11 UTF-8 texts, row 0 the header,
// row i channel i. The window shows this table; the codecs here move it to and
// from the channel records and channel maps of the image.

#include "model/option_columns.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rv47 {

struct AppState;

/// Grid columns.
namespace col {
inline constexpr int kNumber = 0; // channel number
inline constexpr int kRxFreq = 1;
inline constexpr int kTxFreq = 2;
inline constexpr int kDecTone = 3; // receive (decode) tone
inline constexpr int kEncTone = 4; // transmit (encode) tone
inline constexpr int kPower = 5;   // hidden
inline constexpr int kBandwidth = 6;
inline constexpr int kBcl = 7;
inline constexpr int kScanAdd = 8;
inline constexpr int kOption = 9;       // hidden
inline constexpr int kScramblerNo = 10; // hidden
} // namespace col

inline constexpr int kGridCols = 11;
inline constexpr int kMinGridRows = 2;   // one channel
inline constexpr int kMaxGridRows = 100; // 99 channels

/// Column widths in twips; 0 hides the column.
inline constexpr std::array<int, kGridCols> kGridColumnWidths = {650,  1265, 1265, 1300, 1300, 0,
                                                                 1000, 1200, 1200, 0,    0};

/// Rows x 11 texts. Cells outside the table read as "" and ignore writes.
class ChannelTable {
public:
    explicit ChannelTable(int rows = 17) { resize(rows); }

    int rows() const { return static_cast<int>(cells_.size()); }
    static constexpr int columns() { return kGridCols; }

    /// New row count; kept rows keep their texts, new rows are empty.
    void resize(int rows);

    const std::string& cell(int row, int column) const;
    void setCell(int row, int column, std::string text);

    bool operator==(const ChannelTable&) const = default;

private:
    std::vector<std::array<std::string, kGridCols>> cells_;
};

/// Header text of a column in a language ("CH.", "CTCSS/DCS Dec", ...).
std::string gridHeaderText(int column, int languageIndex);

/// Row 0 of State.channels := the eleven header texts of the current language.
void writeGridHeader(AppState& state);

/// Image -> every channel row 1..gridRows-1 of State.channels.
void loadChannels(AppState& state);

/// Grid -> channel records and both maps. An editor still open in the window
/// is the window's to commit first.
void storeChannels(AppState& state);

/// Applies gridRows to the table: row count, column 0 numbers, editRow/editColumn := 1.
void applyChannelCount(AppState& state);

/// Click handler of combos(index); only index 3 (channel count) acts:
/// re-encodes and resizes on a new count, always refills the working-channel list.
void chooseSetting(AppState& state, int index);

/// storeChannels, storeSettings, working-channel repair (the panel then shows the
/// repaired choice). Takes no snapshot: only a successful save does.
void commitEdits(AppState& state);

struct CheckedFreq;

/// A text typed or chosen in a cell's editor, into the table by the editors'
/// rules: a frequency (columns 1, 2) through setChannelRx / setChannelTx, a
/// tone (3, 4) in its stored form, an option (5..10) as it is. Returns the
/// frequency check (nothing out of range for the other columns).
CheckedFreq commitCellText(AppState& state, int row, int column, std::string_view text);

} // namespace rv47
