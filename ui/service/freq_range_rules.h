#pragma once

// Rules of the custom frequency range dialog, free of widgets.

#include <string>
#include <string_view>

namespace rv47 {

namespace freqrange {
inline constexpr int kLowest = 130; // MHz, what either box may hold
inline constexpr int kHighest = 490;
inline constexpr int kMaxSpan = 100; // the widest band the radio takes
inline constexpr int kMaxDigits = 3;
} // namespace freqrange

/// A box's text after its validation: below 130 gives "130", above 490 gives
/// "490", anything else stays as typed (an empty box counts as 0).
std::string correctRangeBox(std::string_view text);

/// The whole-number value of a validated box.
int rangeBoxValue(std::string_view text);

/// Whether lower..upper is a band the dialog accepts: upper above lower by at most 100.
bool rangeSpanAccepted(int lower, int upper);

} // namespace rv47
