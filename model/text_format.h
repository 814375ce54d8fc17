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

} // namespace rv47
