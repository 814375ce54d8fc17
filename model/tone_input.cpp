/*
 * Decides key by key what may enter the tone and frequency editors, so a tone text grows only into
 * a number of up to five characters or "D", three digits and "N" or "I". The result depends only
 * on the arguments; nothing is kept between keys.
 */
#include "model/tone_input.h"

#include "model/text_format.h"

#include <algorithm>
#include <cstddef>

namespace rv47 {

namespace {

// Characters, not bytes: the no-tone text "无" is one character of three bytes.
std::size_t characterCount(std::string_view text) {
    // UTF-8 continuation bytes have the bits 10xxxxxx, so counting the bytes that are not such
    // bytes counts the characters.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

} // namespace

std::optional<char> acceptToneKey(char key, std::string_view text, bool allSelected) {
    const std::size_t length = characterCount(text);
    const bool dcs = !text.empty() && text.front() == 'D';
    if (isDigit(key)) {
        if (allSelected)
            return key;
        // "D" and three digits make four characters, a number such as "250.3" five.
        return length < (dcs ? 4u : 5u) ? std::optional<char>(key) : std::nullopt;
    }
    switch (key) {
    case 'D':
    case 'd':
        return (text.empty() || allSelected) ? std::optional<char>('D') : std::nullopt;
    case '.':
        // A point after at most three characters leaves room for a decimal: "100" becomes "100."
        // and then takes one more digit.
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
