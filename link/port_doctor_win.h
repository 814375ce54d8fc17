#pragma once

// What Windows can tell about a COM port without opening it for long.

#include "link/port_doctor.h"

namespace rv47::doctor {

/// Opens the port for a moment: there and free (accessible), there but
/// held by another program (exists, not accessible), or not there.
DeviceProbe probeComPort(const std::filesystem::path& device);

} // namespace rv47::doctor
