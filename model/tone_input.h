#pragma once

// What the tone editor of the channel grid lets through, key by key, and the
// form a tone text takes when the editor commits it. Plain C++, no widgets.

#include <optional>
#include <string>
#include <string_view>

namespace rv47 {

/// The stored form of a typed or chosen tone text:
///  - a CTCSS number, clamped to 60.0..260.0, with one decimal ("67" -> "67.0");
///  - a DCS code "D" + three octal digits + "N"/"I" ("D23" -> "D023N", "D89" -> "D077N");
///  - anything else (the no-tone text of either language included) -> the
///    no-tone text of languageIndex.
std::string normaliseToneText(std::string_view text, int languageIndex);

/// The character that key puts into the tone editor, or nullopt when it is
/// refused. text is the editor's text before the key (UTF-8); allSelected is
/// true when the selection covers the whole text (an empty text included).
/// Lower-case "d", "n" and "i" come back in upper case.
std::optional<char> acceptToneKey(char key, std::string_view text, bool allSelected);

/// True for the characters the frequency editor accepts besides Backspace.
bool acceptFrequencyKey(char key);

} // namespace rv47
