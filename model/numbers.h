#pragma once

// Number rules shared by every codec: rounding, reading numbers out of text
// and writing them back, in the program's fixed "." form or in the user's
// own number format.

#include <optional>
#include <string>
#include <string_view>

namespace rv47 {

/// The user's number format, filled from the system locale at start.
struct NumberFormat {
    char decimalPoint = '.'; ///< "." or ","
    /// The grouping character the format ignores inside numbers.
    char groupSeparator() const { return decimalPoint == ',' ? '.' : ','; }
};

/// Nearest whole number, a half going to the even neighbour (136.5 -> 136).
double roundHalfEven(double value);

/// The number at the start of text: optional blanks, optional sign, digits with
/// an optional decimal point; "136.5MHz" -> 136.5, "" and "abc" -> 0.
double leadingNumber(std::string_view text, char decimalPoint = '.');

/// True when text starts with a number in the sense of leadingNumber.
bool startsWithNumber(std::string_view text, char decimalPoint = '.');

/// The whole text read in the given number format (grouping characters
/// ignored, blanks around allowed); nullopt when it is not one number.
std::optional<double> parseUserNumber(std::string_view text, const NumberFormat& format);

/// Shortest decimal text with "." and at most 15 significant digits:
/// 400, 433.5, 1362.5; no exponent, no grouping, "-0" written as 0.
std::string shortestDecimal(double value);

/// Fixed pattern with the given number of decimals ("0.00000" is 5, "0.0" is 1).
std::string fixedDecimals(double value, int decimals, char decimalPoint = '.');

} // namespace rv47
