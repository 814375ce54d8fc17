#pragma once

// The port doctor's small fake system under tests/data/port_doctor: /proc,
// /sys, /etc/group and lock files as folders, and what stat(2) says through
// each descriptor of the fake /proc as a table (its file "identities").

#include "link/port_doctor.h"

#include "test_data.h"

#include <sys/sysmacros.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace rv47::test {

/// A device number written "major:minor".
inline std::uint64_t deviceNumber(const std::string& text) {
    const auto colon = text.find(':');
    if (colon == std::string::npos)
        return 0;
    return makedev(std::stoul(text.substr(0, colon)), std::stoul(text.substr(colon + 1)));
}

/// A character device node: the file system it lives on and its numbers.
inline doctor::FileIdentity deviceNode(const std::string& fileSystem, const std::string& device) {
    doctor::FileIdentity id;
    id.fileSystem = deviceNumber(fileSystem);
    id.device = deviceNumber(device);
    id.characterDevice = true;
    return id;
}

/// The fake system; this program is pid 77.
inline doctor::SystemView fakeDoctorSystem() {
    namespace fs = std::filesystem;
    const fs::path root = dataPath("port_doctor");
    auto table = std::make_shared<std::map<fs::path, doctor::FileIdentity>>();
    std::ifstream in(root / "identities");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string path, fileSystem, device;
        if (line.empty() || line[0] == '#' || !(fields >> path >> fileSystem >> device))
            continue;
        table->emplace(root / path, deviceNode(fileSystem, device));
    }
    doctor::SystemView v;
    v.procRoot = root / "proc";
    v.sysRoot = root / "sys";
    v.groupFile = root / "etc" / "group";
    v.programRoot = root;
    v.lockFolders = {root / "var" / "lock"};
    v.ownPid = 77;
    v.identify = [table](const fs::path& p) -> std::optional<doctor::FileIdentity> {
        const auto it = table->find(p);
        if (it == table->end())
            return std::nullopt;
        return it->second;
    };
    return v;
}

} // namespace rv47::test
