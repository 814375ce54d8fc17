/*
 * Works out what stands in the way of a serial port and puts it into words. checkPort() joins a
 * DeviceProbe's answer on existence and access with the processes and lock files found through a
 * SystemView. Findings go into one list in a fixed order: access, holders, locks, then processes
 * that are only suspected. The order matters, since findLocks() adds lock files to holders already
 * listed and stateText() names the first match. diagnosisLines() runs the whole path, from the
 * probe through obstacles() to the text of reportLines().
 */
#include "link/port_doctor.h"

#include "model/strings.h"
#include "model/text_format.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>

#ifdef _WIN32
#include "link/port_doctor_win.h"
#else
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

namespace rv47::doctor {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxSysfsLevels = 8;

// Linux's device numbers of pseudo-terminals: /dev/ptmx (and every
// devpts instance's own ptmx) opens a master; slaves have majors 136..143.
constexpr unsigned kPtmxMajor = 5;
constexpr unsigned kPtmxMinor = 2;
constexpr unsigned kPtySlaveMajor = 136;
constexpr unsigned kPtySlaveMajors = 8;
constexpr unsigned kMinorsPerMajor = 256;

unsigned majorOf(std::uint64_t device) {
#ifndef _WIN32
    return ::major(static_cast<dev_t>(device));
#else
    // Without the system macros the number is split as major above the low eight bits: 0x8803
    // gives major 136 and minor 3.
    return static_cast<unsigned>(device >> 8);
#endif
}

unsigned minorOf(std::uint64_t device) {
#ifndef _WIN32
    return ::minor(static_cast<dev_t>(device));
#else
    return static_cast<unsigned>(device & 0xff);
#endif
}

// Gives the line without surrounding blanks. A file that is missing, unreadable or blank gives an
// empty string, so callers cannot tell these cases apart and must accept an empty value.
std::string firstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    const auto start = line.find_first_not_of(" \t");
    return start == std::string::npos ? std::string() : line.substr(start);
}

// The error code overload keeps a failed lookup from throwing; a path that cannot be examined
// counts as absent.
bool present(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// The device as its holders' file descriptors name it: links followed.
std::string resolved(const fs::path& device) {
    // weakly_canonical accepts a path whose last parts do not exist, so an unplugged port still
    // gets a name. When resolving fails, the path is only tidied as text, with its links left in.
    std::error_code ec;
    const fs::path p = fs::weakly_canonical(device, ec);
    return ec ? device.lexically_normal().string() : p.string();
}

Finding finding(Problem problem, const std::string& device) {
    Finding f;
    f.problem = problem;
    f.device = device;
    return f;
}

Finding held(Problem problem, const std::string& device, const std::string& process, int pid) {
    Finding f = finding(problem, device);
    f.process = process;
    f.pid = pid;
    return f;
}

struct GroupEntry {
    std::string name;
    unsigned gid = 0;
    std::vector<std::string> members;
};

// Reads lines in the form name:password:gid:members. "dialout:x:20:ann,bob" gives gid 20 with two
// members. "dialout:x:20:" splits into only three parts, because getline yields no empty last
// field, hence the separate size check before the members are read.
std::vector<GroupEntry> readGroups(const fs::path& file) {
    std::vector<GroupEntry> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> parts;
        std::stringstream fields(line);
        for (std::string f; std::getline(fields, f, ':');)
            parts.push_back(f);
        if (parts.size() < 3 || !allDigits(parts[2]))
            continue;
        GroupEntry g;
        g.name = parts[0];
        g.gid = static_cast<unsigned>(std::stoul(parts[2]));
        if (parts.size() > 3) {
            std::stringstream members(parts[3]);
            for (std::string m; std::getline(members, m, ',');)
                if (!m.empty())
                    g.members.push_back(m);
        }
        out.push_back(std::move(g));
    }
    return out;
}

struct ProcessInfo {
    int pid = 0;
    std::string name;
};

// Lists the numeric folders under procRoot, sorted by pid because directory order is not defined;
// reports therefore name holders in a stable order. A process that ends during the scan may appear
// with an empty name.
std::vector<ProcessInfo> processes(const SystemView& system) {
    std::vector<ProcessInfo> out;
    std::error_code ec;
    for (fs::directory_iterator it(system.procRoot, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename().string();
        // Nine digits at most keep std::stoi in range: 999999999 fits an int, while a ten-digit
        // number might not.
        if (!allDigits(pid) || pid.size() > 9)
            continue;
        out.push_back({std::stoi(pid), firstLine(it->path() / "comm")});
    }
    std::sort(out.begin(), out.end(),
              [](const ProcessInfo& a, const ProcessInfo& b) { return a.pid < b.pid; });
    return out;
}

// Programs that take serial adapters for their own devices.
bool grabsSerialAdapters(const std::string& process) {
    return process == "ModemManager" || process == "brltty";
}

bool isPtyMaster(const FileIdentity& id) {
    return id.characterDevice && majorOf(id.device) == kPtmxMajor &&
           minorOf(id.device) == kPtmxMinor;
}

// The pseudo-terminal a master descriptor drives: "tty-index:	3" in its fdinfo.
std::optional<int> masterIndex(const fs::path& fdinfo) {
    std::ifstream in(fdinfo);
    const std::string key = "tty-index:";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) != 0)
            continue;
        // For "tty-index:", a tab and "3", the value is the tab and "3", and the digits are "3".
        // The first line with the key decides; if its value is not a usable number, the search
        // ends without an index.
        const std::string value = line.substr(key.size());
        const auto start = value.find_first_not_of(" \t");
        const std::string digits = start == std::string::npos ? std::string() : value.substr(start);
        if (allDigits(digits) && digits.size() <= 9)
            return std::stoi(digits);
        return std::nullopt;
    }
    return std::nullopt;
}

// Processes that have the device open, then those that may have it (their
// files cannot be seen) into `unseen`. A descriptor is the device when stat
// through its link says so: the link's text is a name, and another devpts
// instance has a /dev/pts/1 of its own.
void findHolders(const FileIdentity& port, const std::string& given, const SystemView& system,
                 std::vector<Finding>& findings, std::vector<Finding>& unseen) {
    // Empty unless the port is the slave side of a pseudo-terminal; only then is it worth looking
    // for the process that drives the master.
    const std::optional<int> ptyIndex = pseudoTerminalIndex(port);
    for (const ProcessInfo& p : processes(system)) {
        if (p.pid == system.ownPid)
            continue;
        const fs::path process = system.procRoot / std::to_string(p.pid);
        std::error_code ec;
        fs::directory_iterator it(process / "fd", ec);
        if (ec) {
            // Another user's process: its files cannot be seen, but a known
            // grabber of serial adapters is worth naming.
            if (grabsSerialAdapters(p.name))
                unseen.push_back(held(Problem::MayBeHeldBy, given, p.name, p.pid));
            continue;
        }
        bool holds = false;
        // Matters only together with holds. A process with both ends open is reported as OtherEnd
        // instead of HeldBy, and one that has just the master open is not reported at all.
        bool drivesOtherEnd = false;
        for (fs::directory_iterator end; it != end; it.increment(ec)) {
            const fs::path target = fs::read_symlink(it->path(), ec);
            // Sockets, pipes and event descriptors have no path ("socket:[812]").
            if (ec || !target.has_root_directory())
                continue;
            // Identified through the descriptor's own link, so a port opened under another name,
            // or through a symbolic link, still matches.
            const std::optional<FileIdentity> id = system.identify(it->path());
            if (!id)
                continue;
            if (sameDevice(*id, port))
                holds = true;
            else if (ptyIndex && isPtyMaster(*id) &&
                     masterIndex(process / "fdinfo" / it->path().filename()) == ptyIndex)
                drivesOtherEnd = true;
        }
        if (holds)
            findings.push_back(
                held(drivesOtherEnd ? Problem::OtherEnd : Problem::HeldBy, given, p.name, p.pid));
    }
}

// Lock files as Qt's serial port and the uucp tools write them, under every
// name the port goes by, the holder's pid on the first line. A holder seen
// with the device open gets the lock file named with it.
void findLocks(const fs::path& device, const std::string& given, const SystemView& system,
               std::vector<Finding>& findings) {
    // Holds resolved paths, so a lock file reached through two folders is examined once.
    std::vector<fs::path> seen; // /var/lock is often a link to /run/lock
    for (const std::string& name : lockFileNames(device)) {
        for (const fs::path& folder : system.lockFolders) {
            const fs::path lock = folder / name;
            if (!present(lock))
                continue;
            std::error_code ec;
            const fs::path real = fs::weakly_canonical(lock, ec);
            if (std::find(seen.begin(), seen.end(), real) != seen.end())
                continue;
            seen.push_back(real);
            const std::string pid = firstLine(lock);
            // A lock without a plain pid names nobody, and one with this program's own pid is no
            // obstacle. The length limit comes before std::stoi so that the conversion stays in
            // range.
            if (!allDigits(pid) || pid.size() > 9 || std::stoi(pid) == system.ownPid)
                continue;
            const fs::path proc = system.procRoot / pid;
            if (!present(proc))
                continue; // a stale lock: the next open removes it
            const int n = std::stoi(pid);
            const auto known =
                std::find_if(findings.begin(), findings.end(), [&](const Finding& f) {
                    // An OtherEnd finding for the same pid is deliberately not matched: a process
                    // that also locked the port gets a LockedBy entry of its own, which
                    // obstacles() keeps.
                    return f.pid == n &&
                           (f.problem == Problem::HeldBy || f.problem == Problem::LockedBy);
                });
            if (known != findings.end()) {
                // The first lock file found is the one named; further locks of the same process
                // add nothing.
                if (known->lockFile.empty())
                    known->lockFile = lock.string();
                continue;
            }
            Finding f = held(Problem::LockedBy, given, firstLine(proc / "comm"), n);
            f.lockFile = lock.string();
            findings.push_back(std::move(f));
        }
    }
}

// Builds the lock name from the path below /dev, with slashes turned into underscores:
// "/dev/ttyUSB0" gives "LCK..ttyUSB0" and "/dev/pts/3" gives "LCK..pts_3". A path outside /dev
// keeps its leading slash as an underscore.
std::string qtLockName(std::string path) {
    if (path.rfind("/dev/", 0) == 0)
        path.erase(0, 5);
    std::replace(path.begin(), path.end(), '/', '_');
    return "LCK.." + path;
}

struct ChipName {
    const char* key;
    const char* chip;
};

// Drivers first (they name the chip family), then USB vendors.
constexpr ChipName kDriverChips[] = {
    {"ch341-uart", "CH340"}, {"ch341", "CH340"},   {"cp210x", "CP210x"},
    {"pl2303", "PL2303"},    {"ftdi_sio", "FTDI"}, {"cdc_acm", "CDC ACM"},
    {"serial8250", "UART"},  {"port", "UART"},     {"serial", "UART"},
};
// Keys are compared exactly, so they must be written as sysfs prints vendor ids: four lowercase
// hex digits.
constexpr ChipName kVendorChips[] = {
    {"1a86", "CH340"},
    {"10c4", "CP210x"},
    {"067b", "PL2303"},
    {"0403", "FTDI"},
};

// The driver wins over the vendor, which is asked only when the driver is unknown to the table.
// With no driver bound, vendor "10c4" still gives "CP210x"; if neither is known the name stays
// empty.
std::string chipOf(const std::string& driver, const std::string& vendor) {
    for (const ChipName& c : kDriverChips)
        if (driver == c.key)
            return c.chip;
    for (const ChipName& c : kVendorChips)
        if (vendor == c.key)
            return c.chip;
    return {};
}

// An empty user name leaves $USER in the command, for the shell to fill in when the person runs
// it.
std::string permissionFix(const std::string& group, const std::string& user) {
    return "sudo usermod -aG " + group + " " + (user.empty() ? std::string("$USER") : user);
}

// A udev rule that tells ModemManager to leave this one adapter alone.
std::string modemManagerFix(const std::string& usbId) {
    // "1a86:7523" is split at the colon into vendor and product for the rule. If either half is
    // missing, as in "1a86:", no rule could single out the adapter, so the command for the whole
    // service is given instead.
    const std::size_t colon = usbId.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= usbId.size())
        return "sudo systemctl disable --now ModemManager";
    return "echo 'ATTRS{idVendor}==\"" + usbId.substr(0, colon) + "\", ATTRS{idProduct}==\"" +
           usbId.substr(colon + 1) +
           "\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"' | sudo tee /etc/udev/rules.d/99-rv47.rules";
}

} // namespace

// Character devices are the same when their device numbers agree, whichever node or folder names
// them. Anything else is compared by file system and inode.
bool sameDevice(const FileIdentity& a, const FileIdentity& b) {
    if (a.characterDevice != b.characterDevice)
        return false;
    if (!a.characterDevice)
        return a.fileSystem == b.fileSystem && a.inode == b.inode;
    if (a.device != b.device)
        return false;
    // Each devpts instance numbers its terminals from zero, so two unrelated slaves can share a
    // device number; the file system tells them apart. Other devices skip this test, since their
    // nodes may lie on different file systems.
    return !pseudoTerminalIndex(a) || a.fileSystem == b.fileSystem;
}

// Each slave major covers 256 terminals: major 136 with minor 3 is index 3, and major 137 with
// minor 4 is 1 * 256 + 4 = 260. Majors outside 136 to 143 give no index.
std::optional<int> pseudoTerminalIndex(const FileIdentity& id) {
    const unsigned major = majorOf(id.device);
    if (!id.characterDevice || major < kPtySlaveMajor || major >= kPtySlaveMajor + kPtySlaveMajors)
        return std::nullopt;
    return static_cast<int>((major - kPtySlaveMajor) * kMinorsPerMajor + minorOf(id.device));
}

std::optional<FileIdentity> statIdentity(const fs::path& path) {
#ifndef _WIN32
    struct stat st {};
    // stat follows links, which findHolders() depends on: for an entry in a process's fd folder
    // the result describes the open file, not the link.
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    FileIdentity id;
    id.fileSystem = st.st_dev;
    id.inode = st.st_ino;
    id.characterDevice = S_ISCHR(st.st_mode);
    id.device = id.characterDevice ? st.st_rdev : 0;
    return id;
#else
    (void)path;
    return std::nullopt;
#endif
}

// Collects the names a lock may carry, without duplicates, for the path as given and for the
// device it leads to. If /dev/radio links to /dev/ttyUSB0, the result is "LCK..radio" and
// "LCK..ttyUSB0". A path with folders adds both the underscore form and the bare file name.
std::vector<std::string> lockFileNames(const fs::path& device) {
    std::string given = device.string();
    // Qt takes a bare name ("ttyUSB0") as one under /dev.
    if (!given.empty() && given[0] != '/' && given.rfind("./", 0) != 0 &&
        given.rfind("../", 0) != 0)
        given = "/dev/" + given;
    const std::string target = resolved(given);
    std::vector<std::string> names;
    auto add = [&](const std::string& name) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    };
    add(qtLockName(given));
    add(qtLockName(target));
    for (const std::string& path : {given, target}) {
        // A bare number (pts/3) names no device by itself.
        const std::string file = fs::path(path).filename().string();
        if (!file.empty() && !allDigits(file))
            add("LCK.." + file);
    }
    return names;
}

SystemView SystemView::live() {
    SystemView v;
#ifndef _WIN32
    // The holder and lock searches skip this pid, so the program does not report itself.
    v.ownPid = static_cast<int>(::getpid());
#endif
    return v;
}

// Describes the running process, not the account database: groups granted since login are missing
// here. checkPort() relies on that difference to tell a needed new login from a missing
// membership.
UserIdentity UserIdentity::current() {
    UserIdentity u;
#ifndef _WIN32
    u.uid = ::getuid();
    // getpwuid_r puts the strings in this buffer, so the name has to be copied while the buffer is
    // alive. If the lookup fails, the name stays empty.
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(u.uid, &pw, buffer.data(), buffer.size(), &found) == 0 && found)
        u.name = found->pw_name;
    // The first call only asks for the count. A zero or negative answer skips the second call and
    // leaves the list empty.
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(n, 0)));
    const int got = n > 0 ? ::getgroups(n, groups.data()) : 0;
    for (int i = 0; i < got; ++i)
        u.groups.push_back(groups[static_cast<std::size_t>(i)]);
    // getgroups need not include the effective group, so it is added here. A duplicate does no
    // harm, as the list is only searched.
    u.groups.push_back(::getegid());
#endif
    return u;
}

DeviceProbe DeviceProbe::of(const fs::path& device) {
    DeviceProbe p;
#ifndef _WIN32
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0)
        return p;
    p.exists = true;
    p.identity = statIdentity(device);
    p.characterDevice = S_ISCHR(st.st_mode);
    p.ownerUid = st.st_uid;
    p.groupId = st.st_gid;
    // Keeps the permission and special bits and drops the file type: 020660 becomes 0660.
    p.mode = st.st_mode & 07777;
    p.accessible = ::access(device.c_str(), R_OK | W_OK) == 0;
#else
    p = probeComPort(device);
#endif
    return p;
}

// Follows the tty's sysfs entry to its driver and then climbs to the USB device. Each step may
// fail without an error: what was not found stays empty, so a port without a sysfs device link
// returns a blank description.
AdapterInfo adapterInfo(const fs::path& device, const SystemView& system) {
    AdapterInfo info;
    const std::string real = resolved(device);
    if (real.rfind("/dev/pts/", 0) == 0 || real == "/dev/ptmx") {
        info.pseudoTerminal = true;
        return info;
    }
    const fs::path link = system.sysRoot / "class" / "tty" / fs::path(real).filename() / "device";
    std::error_code ec;
    const fs::path dir = fs::canonical(link, ec);
    if (ec)
        return info;
    const fs::path driver = fs::read_symlink(dir / "driver", ec);
    if (!ec)
        info.driver = driver.filename().string();

    // The USB device is the nearest folder above that has a vendor id.
    const fs::path top = fs::canonical(system.sysRoot, ec);
    fs::path d = dir;
    // The climb is bounded by the level limit, the sysfs root and the file system root. For a
    // ttyUSB port the vendor file typically sits two folders up: from the port folder to the
    // interface, then to the device.
    for (int level = 0; level < kMaxSysfsLevels && !d.empty() && d != top && d != d.root_path();
         ++level, d = d.parent_path()) {
        if (!present(d / "idVendor"))
            continue;
        const std::string vendor = firstLine(d / "idVendor");
        info.usbId = vendor + ":" + firstLine(d / "idProduct");
        info.product = firstLine(d / "product");
        info.chip = chipOf(info.driver, vendor);
        return info;
    }
    // No USB device above the port, as with a built-in UART; the driver alone can name the chip.
    info.chip = chipOf(info.driver, {});
    return info;
}

PortCheck checkPort(const fs::path& device, const DeviceProbe& probe, const SystemView& system,
                    const UserIdentity& user) {
    PortCheck check;
    check.device = device.string();
    check.adapter = adapterInfo(device, system);
    // With the device gone there are no permissions or holders to judge, so this is the only
    // finding.
    if (!probe.exists) {
        check.findings.push_back(finding(Problem::Vanished, check.device));
        return check;
    }
    if (!probe.accessible) {
        const std::vector<GroupEntry> groups = readGroups(system.groupFile);
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const GroupEntry& g) {
            return g.gid == probe.groupId;
        });
        // The group needs both read and write: 0660 & 0060 is 0060 and passes, while 0640 & 0060
        // is 0040 and does not.
        const bool groupMayUse = (probe.mode & 0060) == 0060;
        const bool inGroupNow =
            std::find(user.groups.begin(), user.groups.end(), probe.groupId) != user.groups.end();
        // Joining a group is suggested only when it would help: the group has access, has a name,
        // is not root's and is not already held by this process. Otherwise the finding is a plain
        // NoAccess without a command.
        if (groupMayUse && group != groups.end() && probe.groupId != 0 && !inGroupNow) {
            // Listed in the group file but not held by the process means the membership awaits a
            // new login, so no command is attached.
            const bool listed = std::find(group->members.begin(), group->members.end(),
                                          user.name) != group->members.end();
            Finding f =
                finding(listed ? Problem::GroupNeedsNewLogin : Problem::NotInGroup, check.device);
            f.group = group->name;
            f.user = user.name;
            if (!listed)
                f.fix = permissionFix(group->name, user.name);
            check.findings.push_back(std::move(f));
        } else {
            check.findings.push_back(finding(Problem::NoAccess, check.device));
        }
    }
    // Judged by device number, this also catches a pseudo-terminal reached under a path that
    // adapterInfo() does not recognise by name.
    if (probe.identity && pseudoTerminalIndex(*probe.identity))
        check.adapter.pseudoTerminal = true;
    std::vector<Finding> unseen;
    if (probe.identity)
        findHolders(*probe.identity, check.device, system, check.findings, unseen);
    // Runs after findHolders() so that a lock can be joined to its holder's finding; in the
    // reverse order one process could be listed twice.
    findLocks(device, check.device, system, check.findings);
    check.findings.insert(check.findings.end(), unseen.begin(), unseen.end());
    return check;
}

// Reports the two programs when they are installed, running or not, since either could take an
// adapter later. The running flag only changes the wording. Process names are compared whole,
// which works because both fit in the 15 characters Linux keeps in comm.
std::vector<Finding> systemFindings(const SystemView& system, const std::string& usbId) {
    std::vector<Finding> out;
    const std::vector<ProcessInfo> running = processes(system);
    auto runs = [&](const char* name) {
        return std::any_of(running.begin(), running.end(),
                           [&](const ProcessInfo& p) { return p.name == name; });
    };
    const fs::path root = system.programRoot;
    if (present(root / "usr/sbin/ModemManager") || present(root / "sbin/ModemManager")) {
        Finding f = finding(Problem::ModemManager, {});
        f.running = runs("ModemManager");
        f.fix = modemManagerFix(usbId);
        out.push_back(std::move(f));
    }
    if (present(root / "usr/bin/brltty") || present(root / "bin/brltty")) {
        Finding f = finding(Problem::Brltty, {});
        f.running = runs("brltty");
        f.fix = "sudo apt remove brltty";
        out.push_back(std::move(f));
    }
    return out;
}

std::vector<Finding> obstacles(const PortCheck& check) {
    std::vector<Finding> out;
    for (const Finding& f : check.findings) {
        // The process that drives the other end of a pseudo-terminal is the port's partner, not
        // something in its way. stateText() still shows it, as it reads the unfiltered findings.
        if (f.problem == Problem::OtherEnd)
            continue;
        out.push_back(f);
    }
    return out;
}

std::vector<std::string> diagnosisLines(const fs::path& device, int lang,
                                        const SystemView& system) {
    const PortCheck check =
        checkPort(device, DeviceProbe::of(device), system, UserIdentity::current());
    std::vector<Finding> found = obstacles(check);
    // Installed programs are only a possible cause, so they are mentioned when nothing definite
    // was found. They are left out for a pseudo-terminal, which has no adapter to grab.
    if (found.empty() && !check.adapter.pseudoTerminal)
        found = systemFindings(system, check.adapter.usbId);
    return reportLines(found, lang);
}

std::string findingText(const Finding& f, int lang) {
    // Zero for findings made without a process; only the cases that name a holder put it in their
    // text.
    const std::string pid = std::to_string(f.pid);
    switch (f.problem) {
    case Problem::Vanished:
        return fillIn(text(FixedText::DoctorVanished, lang), {f.device});
    case Problem::NotInGroup:
        return fillIn(text(FixedText::DoctorNotInGroup, lang), {f.device, f.user, f.group});
    case Problem::GroupNeedsNewLogin:
        return fillIn(text(FixedText::DoctorNewLogin, lang), {f.device, f.user, f.group});
    case Problem::NoAccess:
        return fillIn(text(FixedText::DoctorNoAccess, lang), {f.device});
    case Problem::HeldBy:
        // HeldBy gains a lock file only when findLocks() matched the same pid, and then the longer
        // sentence names it too.
        if (!f.lockFile.empty())
            return fillIn(text(FixedText::DoctorHeldAndLocked, lang),
                          {f.device, f.process, pid, f.lockFile});
        return fillIn(text(FixedText::DoctorHeldBy, lang), {f.device, f.process, pid});
    case Problem::OtherEnd:
        return fillIn(text(FixedText::DoctorOtherEnd, lang), {f.device, f.process, pid});
    case Problem::LockedBy:
        return fillIn(text(FixedText::DoctorLockedBy, lang),
                      {f.device, f.process, pid, f.lockFile});
    case Problem::MayBeHeldBy:
        return fillIn(text(FixedText::DoctorMayBeHeldBy, lang), {f.device, f.process, pid});
    case Problem::ModemManager:
        return text(f.running ? FixedText::DoctorModemManagerRunning
                              : FixedText::DoctorModemManagerInstalled,
                    lang);
    case Problem::Brltty:
        return text(f.running ? FixedText::DoctorBrlttyRunning : FixedText::DoctorBrlttyInstalled,
                    lang);
    }
    return {};
}

// Gives one short state by rank: a missing port or lack of access comes first, then a holder or
// lock, then the other end of a pseudo-terminal. A MayBeHeldBy finding alone still reads as OK,
// because it is only a suspicion.
std::string stateText(const PortCheck& check, int lang) {
    for (const Finding& f : check.findings) {
        switch (f.problem) {
        case Problem::Vanished:
            return text(FixedText::DoctorStateGone, lang);
        case Problem::NotInGroup:
        case Problem::GroupNeedsNewLogin:
        case Problem::NoAccess:
            return text(FixedText::DoctorStateNoPermission, lang);
        default:
            break;
        }
    }
    // Holders come before locks in the list, and holders are in pid order, so with several the
    // lowest holding pid is named.
    for (const Finding& f : check.findings)
        if (f.problem == Problem::HeldBy || f.problem == Problem::LockedBy)
            return fillIn(text(FixedText::DoctorStateInUse, lang),
                          {f.process, std::to_string(f.pid)});
    for (const Finding& f : check.findings)
        if (f.problem == Problem::OtherEnd)
            return fillIn(text(FixedText::DoctorStateOtherEnd, lang),
                          {f.process, std::to_string(f.pid)});
    return text(FixedText::DoctorStateOk, lang);
}

// Each finding gives its sentence and, if it has a command, a second line indented by four spaces.
// No findings give an empty list.
std::vector<std::string> reportLines(const std::vector<Finding>& findings, int lang) {
    std::vector<std::string> out;
    for (const Finding& f : findings) {
        out.push_back(findingText(f, lang));
        if (!f.fix.empty())
            out.push_back("    " + f.fix);
    }
    return out;
}

} // namespace rv47::doctor
