/*
 * Reads and writes numbers without depending on the C locale. Reading goes through scanNumber,
 * which reduces text to a plain form with ".", and valueOf, which converts it. leadingNumber
 * accepts whatever follows the number, while parseUserNumber insists that the whole text was
 * consumed.
 */
#include "model/numbers.h"

#include "model/text_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace rv47 {

namespace {

// The leading number of text as plain "[-]digits[.digits]" ready for
// from_chars, with the position after it; digits counts the digits seen.
struct Scan {
    // May hold just "-" or "."; digits, not this text, tells whether a number was found.
    std::string number;
    std::size_t end = 0;
    int digits = 0;
};

// A "+" is dropped because from_chars does not accept one. A second decimal point ends the number:
// "1.2.3" gives "1.2" with end 3 and digits 2.
Scan scanNumber(std::string_view text, char decimalPoint) {
    Scan s;
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i], kBlanksAndLineEnds))
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            s.number += '-';
        ++i;
    }
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            s.number += c;
            ++s.digits;
        } else if (c == decimalPoint && !point) {
            point = true;
            s.number += '.';
        } else {
            break;
        }
    }
    s.end = i;
    return s;
}

// Value of a scanned number; a number too large for a double reads as
// the largest finite one rather than infinity.
double valueOf(const Scan& s) {
    if (s.digits == 0)
        return 0.0;
    std::string t = s.number;
    bool negative = false;
    // The sign comes off first so that a missing leading zero can be added: "-.5" becomes ".5",
    // then "0.5", and is negated at the end.
    if (!t.empty() && t.front() == '-') {
        negative = true;
        t.erase(0, 1);
    }
    if (!t.empty() && t.front() == '.')
        t.insert(0, "0");
    if (!t.empty() && t.back() == '.')
        t.pop_back();
    double v = 0.0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
    if (r.ec == std::errc::result_out_of_range)
        v = std::numeric_limits<double>::max();
    else if (r.ec != std::errc())
        v = 0.0;
    return negative ? -v : v;
}

} // namespace

// Half to even holds in the default floating-point rounding mode, which nearbyint follows.
double roundHalfEven(double value) {
    return std::nearbyint(value);
}

double leadingNumber(std::string_view text, char decimalPoint) {
    return valueOf(scanNumber(text, decimalPoint));
}

bool startsWithNumber(std::string_view text, char decimalPoint) {
    return scanNumber(text, decimalPoint).digits > 0;
}

std::optional<double> parseUserNumber(std::string_view text, const NumberFormat& format) {
    std::string cleaned;
    for (char c : text)
        if (c != format.groupSeparator())
            cleaned += c;
    // Trailing blanks must go, because the scan has to end exactly at the end of the text. "12
    // MHz" stops at 2 and is refused.
    std::size_t last = cleaned.size();
    while (last > 0 && isBlank(cleaned[last - 1], kBlanksAndLineEnds))
        --last;
    cleaned.resize(last);
    const Scan s = scanNumber(cleaned, format.decimalPoint);
    if (s.digits == 0 || s.end != cleaned.size())
        return std::nullopt;
    return valueOf(s);
}

std::string shortestDecimal(double value) {
    if (!std::isfinite(value))
        return "0";
    // Also catches negative zero, which would otherwise be written "-0".
    if (value == 0.0)
        return "0";
    std::array<char, 400> buf{};
    // Fifteen significant digits, as the desktop platform writes a number.
    auto r =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general, 15);
    std::string out(buf.data(), r.ptr);
    // General format switches to an exponent for very small or large values; 0.00001 arrives as
    // "1e-05" and is written again in fixed form.
    if (out.find('e') != std::string::npos) {
        r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed);
        out.assign(buf.data(), r.ptr);
    }
    return out;
}

std::string fixedDecimals(double value, int decimals, char decimalPoint) {
    if (!std::isfinite(value))
        value = 0.0;
    if (decimals < 0)
        decimals = 0;
    std::array<char, 400> buf{};
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed,
                           decimals);
    std::string out(buf.data(), r.ptr);
    // Has to run before the decimal point is replaced, since the search looks for ".". For
    // example, -0.001 with two decimals becomes "0.00".
    if (!out.empty() && out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos)
        out.erase(0, 1); // "-0.00000" is zero
    for (char& c : out)
        if (c == '.')
            c = decimalPoint;
    return out;
}

} // namespace rv47
