#pragma once

// A transmit frequency typed as an offset from the receive frequency, as
// repeater users think of it: "+5" is 5 MHz above, "-0.6" 600 kHz below.

#include "model/numbers.h"

#include <optional>
#include <string>
#include <string_view>

namespace rv47 {

/// True when a typed transmit text is an offset (a leading "+" or "-").
bool isTxOffset(std::string_view typed);

/// The receive frequency plus the offset, as a frequency text with "." that
/// checkFrequency then checks as any typed frequency. rxText is the cell's text in
/// the user's number format; the offset may use "." or ",". nullopt when typed
/// is no offset, holds no number after its sign, or there is no receive frequency.
std::optional<std::string> txOffsetSum(std::string_view rxText, std::string_view typed,
                                       const NumberFormat& format);

/// True for a key the frequency editor lets through: digits, "." and ","
/// anywhere; in the transmit cell also "+" or "-" as the first character
/// (text is the editor's text before the key, allSelected when the key
/// replaces all of it).
bool acceptFrequencyKeyAt(char key, bool transmitCell, std::string_view text, bool allSelected);

} // namespace rv47
