// Which cable a port is: the USB serial number from sysfs, else the
// /dev/serial/by-id name, on small fake trees.

#include "link/adapter_identity.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace rv47 {
namespace {

namespace fs = std::filesystem;

struct Case {
    const char* name;
    bool serial; // the USB device has a serial number
    bool byId;   // a by-id link leads to the device
    const char* expected;
};

TEST(AdapterIdentity, SerialNumberThenByIdNameThenNothing) {
    const Case cases[] = {
        {"both", true, true, "A5C3F1"},
        {"serial only", true, false, "A5C3F1"},
        {"by-id only", false, true, "usb-1a86_USB_Serial-if00-port0"},
        {"neither", false, false, ""},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        // /dev/ttyUSB0 is a file here; sysfs: usb1/1-2 (the USB device) /1-2:1.0/ttyUSB0.
        const fs::path dev = dir / "dev";
        fs::create_directories(dev);
        std::ofstream(dev / "ttyUSB0").put('\0');
        const fs::path usb = dir / "sys/devices/usb1/1-2";
        const fs::path tty = usb / "1-2:1.0/ttyUSB0";
        fs::create_directories(tty);
        std::ofstream(usb / "idVendor") << "1a86\n";
        if (c.serial)
            std::ofstream(usb / "serial") << "A5C3F1\n";
        fs::create_directories(dir / "sys/class/tty/ttyUSB0");
        fs::create_directory_symlink(tty, dir / "sys/class/tty/ttyUSB0/device");
        const fs::path byId = dir / "by-id";
        fs::create_directories(byId);
        if (c.byId)
            fs::create_symlink(dev / "ttyUSB0", byId / "usb-1a86_USB_Serial-if00-port0");

        EXPECT_EQ(adapterIdentity(dev / "ttyUSB0", dir / "sys", byId).text(), c.expected) << c.name;
        // A link to the device names the same cable.
        fs::create_symlink(dev / "ttyUSB0", dir / "cable");
        EXPECT_EQ(adapterIdentity(dir / "cable", dir / "sys", byId).text(), c.expected) << c.name;
    }
    EXPECT_EQ(adapterIdentity("/nonexistent/ttyUSB9").text(), "");
}

} // namespace
} // namespace rv47
