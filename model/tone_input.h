#pragma once

// What the tone editor of the channel grid lets through, key by key. The
// form a tone text takes when the editor commits it is the core's
// (normaliseToneText in model/tones.h). Plain C++, no widgets.

#include "model/tones.h"

#include <optional>
#include <string>
#include <string_view>

namespace rv47 {

/// The character that key puts into the tone editor, or nullopt when it is
/// refused. text is the editor's text before the key (UTF-8); allSelected is
/// true when the selection covers the whole text (an empty text included).
/// Lower-case "d", "n" and "i" come back in upper case.
std::optional<char> acceptToneKey(char key, std::string_view text, bool allSelected);

/// True for the characters the frequency editor accepts besides Backspace.
bool acceptFrequencyKey(char key);

} // namespace rv47
