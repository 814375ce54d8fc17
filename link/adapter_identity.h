#pragma once

// Which cable a port is, for a record that outlives the port's number: the
// USB adapter's serial number where it has one, or the stable name udev
// gives it under /dev/serial/by-id. Found in the system's files; the roots
// are parameters so tests use small fake trees.

#include <filesystem>
#include <string>

namespace rv47 {

struct AdapterIdentity {
    std::string serialNumber; ///< the USB device's "serial"; empty when it has none
    std::string byIdName;     ///< "usb-1a86_USB_Serial-if00-port0"; empty when none leads to it

    /// The serial number, else the by-id name, else "".
    std::string text() const { return serialNumber.empty() ? byIdName : serialNumber; }
};

/// The identity of the adapter behind a tty device (or a link to one).
AdapterIdentity adapterIdentity(const std::filesystem::path& device,
                                const std::filesystem::path& sysRoot = "/sys",
                                const std::filesystem::path& byIdFolder = "/dev/serial/by-id");

} // namespace rv47
