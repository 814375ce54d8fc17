#pragma once

// Texts with numbered blanks: "{1} other bytes change" filled with "3".

#include <initializer_list>
#include <string>
#include <string_view>

namespace rv47 {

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
