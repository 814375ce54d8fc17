#pragma once

// What Windows can tell about a COM port without opening it for long, and
// about USB serial adapters that have no COM port because their driver is
// missing.

#include "link/port_doctor.h"

#include <string>
#include <vector>

namespace rv47::doctor {

/// Opens the port for a moment: there and free (accessible), there but
/// held by another program (exists, not accessible), or not there.
DeviceProbe probeComPort(const std::filesystem::path& device);

/// USB serial adapters plugged in without a working driver (the CH340,
/// PL2303, CP210x and FTDI chips of programming cables), one sentence each
/// with the device's name, in the language (0 English, 1 Chinese).
std::vector<std::string> adaptersWithoutDriver(int languageIndex);

} // namespace rv47::doctor
