#pragma once

// Rules of the memory map: every image byte is a cell of two upper-case
// hexadecimal digits; grid row r + 1 holds image row r, grid column c + 1
// holds column c (row 0 and column 0 are the headers).

#include "model/radio_image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rv47 {

namespace memmap {
inline constexpr int kGridRows = kRowCount + 1;   // 113 with the header row
inline constexpr int kGridColumns = kRowSize + 1; // 17 with the header column
inline constexpr int kCellDigits = 2;
} // namespace memmap

/// A byte as its cell text: "0A", "FF".
std::string hexByteText(std::uint8_t value);

/// Header of image row r (0..111): upper case, no leading zeros ("0", "1F", "6F").
std::string hexRowHeader(int row);

/// Header of image column c (0..15): "0".."F".
std::string hexColumnHeader(int column);

/// Address label of a cell from its two headers: the row header's first three
/// characters and the column header's last one ("1A" and "3" give "1A3").
std::string memoryAddressLabel(std::string_view rowHeader, std::string_view columnHeader);

/// The character the editor takes for a typed one (a-f become A-F), or nullopt
/// when it is refused: not a hex digit, or two characters already and none selected.
std::optional<char> acceptedHexChar(char typed, int textLength, bool hasSelection);

/// The character a key pressed on the grid opens the editor with: digit keys
/// (48-57, the keypad's digits included, which arrive as digit keys with the
/// keypad flag) and the letter keys A-F (65-70), with or without Shift.
std::optional<char> hexCharForGridKey(int keyCode);

/// Editor text on commit: empty gives "FF", one character gets a leading 0.
std::string commitHexText(std::string_view editorText);

/// The byte of a cell's two hex digits; nullopt when the text is not such a pair.
std::optional<std::uint8_t> hexCellByte(std::string_view cellText);

/// Cell after Enter in the editor, in grid coordinates: along the row, then to
/// column 1 of the next row; the last byte stays.
struct MemoryCell {
    int row = 1;
    int column = 1;
    bool operator==(const MemoryCell&) const = default;
};
MemoryCell nextMemoryCell(MemoryCell current);

} // namespace rv47
