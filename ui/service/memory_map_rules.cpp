#include "ui/service/memory_map_rules.h"

#include "model/text_format.h"

namespace rv47 {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

std::optional<int> hexDigitValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

} // namespace

std::string hexByteText(std::uint8_t value) {
    return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

std::string hexRowHeader(int row) {
    if (row < 0)
        return {};
    std::string text;
    // Digits come out lowest first and are put in front: 26 gives A, then 1A. The loop runs at
    // least once, so row 0 yields 0 and not an empty text.
    do {
        text.insert(text.begin(), kDigits[row % 16]);
        row /= 16;
    } while (row > 0);
    return text;
}

std::string hexColumnHeader(int column) {
    if (column < 0 || column > 15)
        return {};
    return std::string(1, kDigits[column]);
}

std::string memoryAddressLabel(std::string_view rowHeader, std::string_view columnHeader) {
    std::string label(rowHeader.substr(0, 3));
    if (!columnHeader.empty())
        label += columnHeader.back();
    return label;
}

std::optional<char> acceptedHexChar(char typed, int textLength, bool hasSelection) {
    if (typed >= 'a' && typed <= 'f')
        typed = static_cast<char>(typed - 'a' + 'A');
    if (!hexDigitValue(typed))
        return std::nullopt;
    // A full box still takes a character when text is selected, since the character replaces the
    // selection.
    if (textLength >= memmap::kCellDigits && !hasSelection)
        return std::nullopt;
    return typed;
}

std::optional<char> hexCharForGridKey(int keyCode) {
    if (keyCode >= 48 && keyCode <= 57)
        return static_cast<char>(keyCode);
    if (keyCode >= 65 && keyCode <= 70)
        return static_cast<char>(keyCode);
    return std::nullopt;
}

std::string commitHexText(std::string_view editorText) {
    if (editorText.empty())
        return "FF";
    if (editorText.size() == 1)
        return "0" + std::string(editorText);
    return std::string(editorText);
}

std::optional<std::uint8_t> hexCellByte(std::string_view cellText) {
    if (cellText.size() != memmap::kCellDigits)
        return std::nullopt;
    const auto high = hexDigitValue(cellText[0]);
    const auto low = hexDigitValue(cellText[1]);
    if (!high || !low)
        return std::nullopt;
    return static_cast<std::uint8_t>(*high * 16 + *low);
}

MemoryCell nextMemoryCell(MemoryCell current) {
    if (current.column < kRowSize)
        return {current.row, current.column + 1};
    if (current.row < kRowCount)
        return {current.row + 1, 1};
    return current;
}

} // namespace rv47
