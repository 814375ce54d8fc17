#include "model/tone_input.h"

#include "model/numbers.h"
#include "model/strings.h"

#include <algorithm>
#include <cstddef>

namespace rv47 {

namespace {

constexpr double kLowestCtcss = 60.0;
constexpr double kHighestCtcss = 260.0;
constexpr int kHighestDcs = 777;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Characters, not bytes: the no-tone text "无" is one character of three bytes.
std::size_t characterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Digits with at most one point: what the editor's key filter can produce.
// A pasted text such as "12a" is not a tone.
bool isPlainDecimal(std::string_view text) {
    int points = 0;
    for (char c : text) {
        if (c == '.')
            ++points;
        else if (!isDigit(c))
            return false;
    }
    return points <= 1;
}

std::string ctcssText(std::string_view text, int languageIndex) {
    if (!isPlainDecimal(text))
        return resString(str::kNoTone, languageIndex);
    const double v = std::clamp(leadingNumber(text), kLowestCtcss, kHighestCtcss);
    return fixedDecimals(v, 1);
}

std::string dcsText(std::string_view text) {
    double n = roundHalfEven(leadingNumber(text.substr(1)));
    n = std::clamp(n, 0.0, static_cast<double>(kHighestDcs));
    const int code = static_cast<int>(n);
    std::string digits = {static_cast<char>('0' + code / 100),
                          static_cast<char>('0' + code / 10 % 10),
                          static_cast<char>('0' + code % 10)};
    // Octal digits only; the first one cannot pass 7 after the clamp.
    for (std::size_t i = 1; i < digits.size(); ++i) {
        if (digits[i] == '8' || digits[i] == '9')
            digits[i] = '7';
    }
    const char last = text.back();
    const char suffix = (last == 'N' || last == 'I') ? last : 'N';
    return "D" + digits + suffix;
}

} // namespace

std::string normaliseToneText(std::string_view text, int languageIndex) {
    if (!text.empty() && isDigit(text.front()))
        return ctcssText(text, languageIndex);
    if (!text.empty() && text.front() == 'D')
        return dcsText(text);
    return resString(str::kNoTone, languageIndex);
}

std::optional<char> acceptToneKey(char key, std::string_view text, bool allSelected) {
    const std::size_t length = characterCount(text);
    const bool dcs = !text.empty() && text.front() == 'D';
    if (isDigit(key)) {
        if (allSelected)
            return key;
        return length < (dcs ? 4u : 5u) ? std::optional<char>(key) : std::nullopt;
    }
    switch (key) {
    case 'D':
    case 'd':
        return (text.empty() || allSelected) ? std::optional<char>('D') : std::nullopt;
    case '.':
        return (!text.empty() && length < 4 && text.find('.') == std::string_view::npos)
                   ? std::optional<char>('.')
                   : std::nullopt;
    case 'N':
    case 'n':
        return (dcs && length == 4) ? std::optional<char>('N') : std::nullopt;
    case 'I':
    case 'i':
        return (dcs && length == 4) ? std::optional<char>('I') : std::nullopt;
    default:
        return std::nullopt;
    }
}

bool acceptFrequencyKey(char key) {
    return isDigit(key) || key == '.' || key == ',';
}

} // namespace rv47
