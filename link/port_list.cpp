/*
 * Turns port numbers into COM names and reads them back from list entries.
 */
#include "link/port_list.h"

#include "model/text_format.h"

namespace rv47 {

std::string portName(int portNumber) {
    return "COM" + std::to_string(portNumber);
}

std::optional<int> portNumberFromText(std::string_view text) {
    if (text.size() <= 3)
        return std::nullopt;
    int value = 0;
    std::size_t digits = 0;
    for (std::size_t i = 3; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so a long run of digits cannot overflow: COM2560 stops at 256.
        if (value > 255)
            return std::nullopt;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

} // namespace rv47
