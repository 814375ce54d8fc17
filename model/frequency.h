#pragma once

// Channel frequencies: the nine-character MHz text (145.00625, with the user's
// decimal separator) and its four packed-BCD bytes in 10 Hz units, least
// significant byte first; plus the check applied to every typed frequency.

#include "model/numbers.h"
#include "model/tones.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rv47 {

struct AppState;

inline constexpr double kHardLowMHz = 130.0;  ///< a frequency never goes below
inline constexpr double kHardHighMHz = 490.0; ///< a frequency never goes above

/// "145.00625" (with the format's decimal point) of a frequency; whole MHz
/// and five decimals, in 10 Hz steps.
std::string frequencyText(long long hz, const NumberFormat& format);

/// Hz of a text as frequencyText writes it (whole MHz, the format's decimal
/// point, five decimals); none for another text.
std::optional<long long> shownFrequencyHz(std::string_view text, const NumberFormat& format);

/// Hz of a nine-character frequency text ("ddd?ddddd", any separator).
std::optional<long long> frequencyFromText(std::string_view text);

/// A grid cell's frequency over the stored one: "" is none, a nine-character
/// text its value; another text (an odd stored frequency shown as decoded)
/// keeps the value and returns false.
bool frequencyFromCell(std::string_view text, std::optional<long long>& hz);

/// Text of four stored bytes (LSB first); "" when any byte is 0xFF.
std::string decodeFreqBytes(const FrequencyBytes& bytes, const NumberFormat& format);

/// Four bytes (LSB first) of a nine-character frequency text ("ddd?ddddd",
/// any separator); false, bytes untouched, when the text has another form.
bool encodeFreqBytes(std::string_view text, FrequencyBytes& bytes);

/// Frequency text of channel index k (0..98), "" when absent.
std::string frequencyCellText(const AppState& state, Side side, int k);

/// Writes that side of channel k: "" -> four 0xFF; a nine-character text -> BCD;
/// any other text (an odd stored frequency shown as decoded) leaves the bytes.
void storeFrequencyText(AppState& state, Side side, int k, std::string_view text);

/// Raster correction to the nearer of the 5 kHz and 6.25 kHz points at or
/// below v (5 kHz wins a tie); never moves a frequency upwards.
double Snap(double mhz);

/// A typed frequency as the band takes it.
struct CheckedFreq {
    std::string text;        ///< the corrected nine-character text
    bool outOfRange = false; ///< the typed value lay outside the band: the window warns
};

/// Typed text -> corrected nine-character frequency text in the user's number
/// format. Outside the band the value is reported as out of range, then
/// corrected and accepted; the result always lies within 130..490 MHz and
/// checks again to itself. Where "." is the decimal point, a single "," (and
/// no ".") is read as the point ("145,5" is 145.5). Any other text with a
/// comma that the user's format cannot read gives bandLow (held within those
/// limits too), not reported.
CheckedFreq checkFrequency(const AppState& state, std::string_view text);

/// Stores a typed receive frequency into grid row (1..gridRows-1); "" empties
/// the row; a new channel (receive cell empty before) gets the default texts
/// in columns 2..10. Returns the check of the typed text (nothing out of range
/// for "" or a row outside the table).
CheckedFreq setChannelRx(AppState& state, int row, std::string_view text);

/// Stores a typed transmit frequency; "" makes the channel receive-only.
CheckedFreq setChannelTx(AppState& state, int row, std::string_view text);

} // namespace rv47
