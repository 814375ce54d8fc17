/*
 * Resolves the device to its real path, then uses that path for two independent searches: one for
 * the by-id link that leads to it, one up the sysfs tree for the USB serial number. Either field
 * may stay empty, and a device that does not resolve leaves both empty.
 */
#include "link/adapter_identity.h"

#include <cctype>
#include <fstream>

namespace rv47 {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxSysfsLevels = 8;

std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    return line;
}

// Failure gives an empty path instead of an exception, so a dangling by-id link simply matches
// nothing.
fs::path canonicalOr(const fs::path& p) {
    std::error_code ec;
    const fs::path c = fs::canonical(p, ec);
    return ec ? fs::path() : c;
}

} // namespace

AdapterIdentity adapterIdentity(const fs::path& device, const fs::path& sysRoot,
                                const fs::path& byIdFolder) {
    AdapterIdentity id;
    const fs::path real = canonicalOr(device);
    if (real.empty())
        return id;

    std::error_code ec;
    for (fs::directory_iterator it(byIdFolder, ec), end; !ec && it != end; it.increment(ec))
        if (canonicalOr(it->path()) == real) {
            id.byIdName = it->path().filename().string();
            break;
        }

    // The USB device is the nearest folder above the tty that has a vendor id.
    const fs::path top = canonicalOr(sysRoot);
    // Resolved before the climb, because parent_path only shortens the text and would not follow
    // the link.
    fs::path d = canonicalOr(sysRoot / "class" / "tty" / real.filename() / "device");
    for (int level = 0; level < kMaxSysfsLevels && !d.empty() && d != top && d != d.root_path();
         ++level, d = d.parent_path()) {
        if (!fs::exists(d / "idVendor", ec))
            continue;
        id.serialNumber = firstLine(d / "serial");
        break;
    }
    return id;
}

} // namespace rv47
