#pragma once

// The serial ports the computer offers, as the program names them: "COM"
// and a number. An entry may carry the device after the name
// ("COM33  /dev/ttyUSB0 (CH340)"); the number is what follows the first
// three characters.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rv47 {

class PortList {
public:
    virtual ~PortList() = default;

    /// The ports present, in the order the system gives them. When none is
    /// found the list holds exactly one entry, the empty text.
    virtual std::vector<std::string> listPorts() = 0;
};

/// "COM" followed by the number in decimal (COM1, COM12).
std::string portName(int portNumber);

/// The port number of a list entry or a typed port text: the decimal digits
/// right after the first three characters (COM7 and XYZ7 both give 7), any
/// text after them ignored. nullopt when there are no digits there or the
/// number is above 255.
std::optional<int> portNumberFromText(std::string_view text);

} // namespace rv47
