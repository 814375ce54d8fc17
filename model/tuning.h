#pragma once

// Rules of the service window's tuning table and band-limit grid.
//
// The tuning block (image 0x670..0x6BF) is edited through an 80-byte copy,
// the TuningBuffer: index k is image address 0x670 + k.
//
//   index  0        marker byte, carried unchanged
//   index  1..37    "SQ" value of segment s at 1 + s
//   index 38..74    "Noise" value of segment s at 38 + s
//   index 75..79    carried unchanged
//
// Segment s covers 130 + 10 s up to 140 + 10 s MHz (s = 0..36).

#include "model/grid_cell.h"
#include "model/radio_image.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rv47 {

using TuningBuffer = std::array<std::uint8_t, layout::kTuningBlockSize>;

namespace tuning {
inline constexpr int kMaxColumns = 16;        // grid columns 1..16 after the label column
inline constexpr int kGridWidthTwips = 12000; // the whole grid
inline constexpr int kLabelWidthTwips = 1000; // column 0, "SQ" / "Noise"
inline constexpr int kSquelchRow = 1;         // grid row of the "SQ" values
inline constexpr int kNoiseRow = 2;           // grid row of the "Noise" values
inline constexpr int kSquelchIndex = 1;       // buffer index of segment 0's "SQ" value
inline constexpr int kNoiseIndex = 38;        // buffer index of segment 0's "Noise" value
inline constexpr int kMaxValue = 255;
inline constexpr int kMaxDigits = 3;
} // namespace tuning

/// The tuning grid's columns for a band: which segment each grid column shows.
struct TuningLayout {
    int firstSegment = 0; ///< s0, the segment of the lower limit (may lie outside 0..36)
    int columnCount = 0;  ///< N, columns from the lower to the upper limit's segment, at most 16
    int columnWidthTwips = 0; ///< width of every shown column, nearest(11000 / N)

    /// For grid columns 1..16 (index 0 unused): the segment shown there, or
    /// nullopt when the column is hidden. A column is shown only when its
    /// segment lies within the band and has tuning bytes (0..36).
    std::array<std::optional<int>, tuning::kMaxColumns + 1> segment{};
    /// Header text of each shown column: the segment's lower edge + 5, then "M".
    std::array<std::string, tuning::kMaxColumns + 1> header{};

    bool shown(int column) const {
        return column >= 1 && column <= tuning::kMaxColumns && segment[column].has_value();
    }
    /// First and last shown grid columns; nullopt when no column is shown.
    std::optional<int> firstShownColumn() const;
    std::optional<int> lastShownColumn() const;
};

/// Lays the tuning grid out for the band bandLow..bandHigh (MHz).
TuningLayout tuningLayout(double bandLow, double bandHigh);

/// Buffer index of the value shown in grid row 1 ("SQ") or 2 ("Noise") for a segment 0..36.
int tuningIndex(int gridRow, int segment);

/// The tuning block of an image, and the block written back (all 80 bytes).
TuningBuffer readTuningBuffer(const RadioImage& image);
void writeTuningBuffer(RadioImage& image, const TuningBuffer& buffer);

/// Whether the tuning editor takes one more digit.
bool tuningDigitAccepted(int textLength, bool hasSelection);

/// The tuning editor's text on commit: clamped to 0..255, no leading zeros;
/// zero is marked, since a typed 0 is worth a second look.
struct TuningCommit {
    std::string text;
    bool markedZero = false;
};
TuningCommit commitTuningText(std::string_view editorText);

/// The byte a tuning cell holds (its number, limited to 0..255).
std::uint8_t tuningCellValue(std::string_view cellText);

/// Cell after Enter in the tuning editor: along row 1, then on to row 2; the
/// last shown cell of row 2 stays.
GridCell nextTuningCell(GridCell current, const TuningLayout& layout);

namespace bandlimits {
inline constexpr int kMinLimit = 100; // MHz, what the band-limit editor accepts
inline constexpr int kMaxLimit = 550;
inline constexpr int kMaxDigits = 3;
} // namespace bandlimits

/// The band-limit editor's text on commit. Unchanged or empty text gives the
/// remembered text back; otherwise the value rounded (half to even) and, in the
/// data row (gridRow 1), limited to 100..550.
std::string commitBandLimitText(std::string_view editorText, std::string_view rememberedText,
                                int gridRow);

/// Whether Apply takes the typed limits: the lower one below the upper one.
bool bandLimitsInOrder(std::string_view lowerText, std::string_view upperText);

/// Cell after Enter in the band-limit editor: column 1 to 2, column 2 to column 1 of
/// the next row, or back to (1, 1) after the last row.
GridCell nextBandLimitCell(GridCell current, int lastRow);

} // namespace rv47
