#pragma once

// Sub-audible tones: the tone menu and the conversions between a tone text
// ("88.5", "D023N", "D754I", the no-tone text) and a Tone.

#include "model/channel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rv47 {

struct AppState;

/// The program's side text: "Rx" is receive, anything else transmit.
Side sideFromText(std::string_view side);

inline constexpr int kToneCodeCount =
    261; ///< 0 no tone, 1..50 CTCSS, 51..155 DCS N, 156..260 DCS I

/// The 50 CTCSS tones of the menu, in 0.1 Hz.
const std::vector<int>& ctcssTones();
/// The 105 DCS codes of the menu, their three octal digits read as a decimal
/// number (D023 -> 23, D754 -> 754).
const std::vector<int>& dcsCodes();

/// The 261 menu texts; entry 0 is the no-tone text of the given language.
std::vector<std::string> makeToneTexts(int languageIndex);

/// Text of a tone: "88.5", "D023N", "D023I", the no-tone text, or "" for an
/// undecodable one.
std::string toneText(const Tone& tone, int languageIndex);
/// Tone of a tone text: empty or the language's no-tone text is no tone, "D"
/// and three digits a DCS code ("I" at the end inverted), a number CTCSS in
/// 0.1 Hz (no tone when it is not one or does not fit the word's 12 bits).
Tone toneFromText(std::string_view text, int languageIndex);
/// A grid cell's tone over the tone the record holds: an empty cell over an
/// undecodable tone keeps it.
Tone toneFromCell(std::string_view text, int languageIndex, const Tone& stored);

/// The same for a stored word.
std::string toneText(std::uint16_t word, int languageIndex);
std::uint16_t toneWord(std::string_view text, int languageIndex);

/// The CTCSS range a typed tone is held to, in 0.1 Hz.
inline constexpr int kLowestCtcssTenths = 600;
inline constexpr int kHighestCtcssTenths = 2600;

/// The stored form of a typed or chosen tone text:
///  - a CTCSS number, clamped to 60.0..260.0, with one decimal ("67" -> "67.0");
///  - a DCS code "D" + three octal digits + "N"/"I" ("D23" -> "D023N", "D89" -> "D077N");
///  - anything else (the no-tone text of either language included) -> the
///    no-tone text of languageIndex.
std::string normaliseToneText(std::string_view text, int languageIndex);

/// Tone text of channel index k (0..98), side Rx (offsets 8-9) or Tx (10-11).
std::string toneCellText(const AppState& state, Side side, int k);

/// Writes the tone word of that side of channel k from a tone text; "" over
/// an undecodable stored word keeps that word.
void storeToneText(AppState& state, Side side, int k, std::string_view text);

} // namespace rv47
