#pragma once

// The text toolkit: texts with numbered blanks ("{1} other bytes change"
// filled with "3"), ASCII character classes and case, trimming, and text
// made safe to print. Every codec and window uses these, none its own.

#include <initializer_list>
#include <string>
#include <string_view>

namespace rv47 {

/// '0'..'9' only, whatever the locale.
constexpr bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Not empty, and every character a digit.
constexpr bool allDigits(std::string_view s) {
    for (char c : s)
        if (!isDigit(c))
            return false;
    return !s.empty();
}

/// 'A'..'Z' to 'a'..'z'; every other byte (UTF-8 included) as it is.
constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// 'a'..'z' to 'A'..'Z'; every other byte as it is.
constexpr char asciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// Equal but for the case of ASCII letters.
constexpr bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

/// The blanks around a field: space and tab.
inline constexpr std::string_view kBlanks = " \t";
/// The blanks around a typed or pasted value: a line end too.
inline constexpr std::string_view kBlanksAndLineEnds = " \t\r\n";

constexpr bool isBlank(char c, std::string_view blanks = kBlanks) {
    return blanks.find(c) != std::string_view::npos;
}

/// s without the blanks at either end.
constexpr std::string_view trimmed(std::string_view s, std::string_view blanks = kBlanks) {
    while (!s.empty() && isBlank(s.front(), blanks))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back(), blanks))
        s.remove_suffix(1);
    return s;
}

/// pattern with every "{n}" replaced by the n-th value (1-based); a blank
/// without a value stays as it is.
inline std::string fillIn(std::string_view pattern,
                          std::initializer_list<std::string_view> values) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
            pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '1');
            if (n < values.size()) {
                out += *(values.begin() + n);
                i += 2;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

/// text with its control characters (C0, DEL and C1) written as "\x1B", so
/// a value from a file can be shown or printed without steering a terminal.
inline std::string visibleText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto escaped = [](unsigned c) {
        return std::string{'\\', 'x', kHex[c >> 4 & 0xF], kHex[c & 0xF]};
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += escaped(c);
        } else if (c == 0xC2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out += escaped(static_cast<unsigned char>(text[++i]));
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace rv47
