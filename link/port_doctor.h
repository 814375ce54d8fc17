#pragma once

// What stands between the program and a serial port on this computer, found
// in the system's own files rather than guessed from an error text:
//
//   the device is gone                     stat of the device
//   the user may not open it               its owner, group and mode, the
//                                          user's groups, /etc/group
//   another process holds it               /proc/<pid>/fd, stat through each
//                                          link; lock files LCK..<name>
//   ModemManager or brltty is installed    their programs, /proc/<pid>/comm
//   which adapter it is                    /sys/class/tty/<name>/device: driver,
//                                          USB vendor and product
//
// Every root is a parameter, so tests run the checks on small fake trees.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rv47::doctor {

/// What a file is, whatever name it goes by: stat(2) with links followed.
struct FileIdentity {
    std::uint64_t fileSystem = 0; ///< st_dev: the file system the node lives on
    std::uint64_t inode = 0;      ///< st_ino
    std::uint64_t device = 0;     ///< st_rdev of a device node
    bool characterDevice = false;
};

/// Whether two identities are one device. A character device is its device
/// numbers, whichever node names it; a pseudo-terminal's numbers are handed
/// out anew by every devpts instance, so its file system must agree as
/// well; any other file is its inode on its file system.
bool sameDevice(const FileIdentity& a, const FileIdentity& b);

/// The index of a pseudo-terminal's slave end (3 for /dev/pts/3), or nullopt.
std::optional<int> pseudoTerminalIndex(const FileIdentity& identity);

/// stat(2) through links; nullopt when the path cannot be followed.
std::optional<FileIdentity> statIdentity(const std::filesystem::path& path);

/// The names Qt's serial port and the uucp tools give the lock file of a
/// port opened by this path: Qt's name for the path as given and for the
/// device it leads to (the part after /dev/, '/' made '_': LCK..pts_3,
/// LCK..serial_by-id_usb-...), and the file names of both (LCK..ttyUSB0).
std::vector<std::string> lockFileNames(const std::filesystem::path& device);

/// Where the system's files are; the defaults are the real ones.
struct SystemView {
    std::filesystem::path procRoot = "/proc";
    std::filesystem::path sysRoot = "/sys";
    std::filesystem::path groupFile = "/etc/group";
    /// Prefix of the program paths (/usr/sbin/ModemManager, /usr/bin/brltty).
    std::filesystem::path programRoot = "/";
    /// Folders of serial lock files (LCK..ttyUSB0), as Qt and others write them.
    std::vector<std::filesystem::path> lockFolders = {"/var/lock", "/run/lock", "/tmp", "/var/tmp"};
    /// This program's process, never reported as a holder.
    int ownPid = 0;
    /// What a path is; given /proc/<pid>/fd/<n>, what that descriptor has open.
    std::function<std::optional<FileIdentity>(const std::filesystem::path&)> identify =
        statIdentity;

    /// The real system, with ownPid the calling process.
    static SystemView live();
};

/// Who is asking.
struct UserIdentity {
    unsigned uid = 0;
    std::string name;
    std::vector<unsigned> groups; ///< the process's groups, the primary one included

    /// The calling process's user.
    static UserIdentity current();
};

/// The device as stat and access see it.
struct DeviceProbe {
    bool exists = false;
    bool characterDevice = false;
    bool accessible = false; ///< readable and writable by the user (access(2))
    unsigned ownerUid = 0;
    unsigned groupId = 0;
    unsigned mode = 0; ///< permission bits
    std::optional<FileIdentity> identity;

    /// The real device (links followed).
    static DeviceProbe of(const std::filesystem::path& device);
};

/// The adapter behind a tty device, from sysfs.
struct AdapterInfo {
    std::string chip;   ///< "CH340", "CP210x", "PL2303", "FTDI", "CDC ACM", "UART", ...
    std::string driver; ///< "ch341-uart", "cp210x", "serial8250", ...
    std::string usbId;  ///< "1a86:7523"; empty when not a USB device
    std::string product;
    bool pseudoTerminal = false;
};

enum class Problem {
    Vanished,           ///< the device is not there (cable unplugged)
    NotInGroup,         ///< the user is not in the group that owns the device
    GroupNeedsNewLogin, ///< in the group by /etc/group, not yet in this login
    NoAccess,           ///< no permission, and no group would give it
    HeldBy,             ///< a process has the device open
    OtherEnd,           ///< a process holds the pseudo-terminal's other end (and this one)
    LockedBy,           ///< a process holds the device's lock file
    MayBeHeldBy,        ///< a process that grabs serial adapters runs, its files unreadable
    ModemManager,       ///< installed; probes new serial adapters
    Brltty,             ///< installed; takes CH340 and CP210x adapters
};

struct Finding {
    Problem problem = Problem::Vanished;
    std::string device;
    std::string group;    ///< NotInGroup, GroupNeedsNewLogin
    std::string user;     ///< NotInGroup
    std::string process;  ///< HeldBy, OtherEnd, LockedBy, MayBeHeldBy
    std::string lockFile; ///< LockedBy, and HeldBy when the holder has the lock too
    int pid = 0;
    bool running = false; ///< ModemManager, Brltty: the program runs now
    std::string fix;      ///< a command line that mends it, or ""
};

struct PortCheck {
    std::string device;
    AdapterInfo adapter;
    std::vector<Finding> findings; ///< about this device; empty when nothing is wrong
};

/// The adapter of a tty device ("/dev/ttyUSB0", a /dev/serial/by-id link).
AdapterInfo adapterInfo(const std::filesystem::path& device, const SystemView& system);

/// Everything found about one device. ModemManager and brltty are not
/// repeated here (see systemFindings), except as holders.
PortCheck checkPort(const std::filesystem::path& device, const DeviceProbe& probe,
                    const SystemView& system, const UserIdentity& user);

/// Programs installed on this computer that are known to grab USB serial
/// adapters. With the USB id of the adapter in use ("1a86:7523") the fix for
/// ModemManager is a udev rule for that adapter alone; without, stopping it.
std::vector<Finding> systemFindings(const SystemView& system, const std::string& usbId = {});

/// The findings that stand in the way of using the port. The program on a
/// pseudo-terminal's other end is none: it is the far end of the line.
std::vector<Finding> obstacles(const PortCheck& check);

/// What to add to a message about a port that failed: the obstacles of the
/// device, or, when there are none, the programs that grab serial adapters.
/// Empty when nothing was found.
std::vector<std::string> diagnosisLines(const std::filesystem::path& device, int languageIndex,
                                        const SystemView& system = SystemView::live());

/// One finding as a sentence in the language (0 English, 1 Chinese).
std::string findingText(const Finding& finding, int languageIndex);

/// A short state for a table: "ok", "not there", "no permission", "in use by X (pid N)",
/// "other end: X (pid N)".
std::string stateText(const PortCheck& check, int languageIndex);

/// The findings and their fixes as lines for a message box or a terminal:
/// one sentence per finding, its fix on the next line, indented.
std::vector<std::string> reportLines(const std::vector<Finding>& findings, int languageIndex);

} // namespace rv47::doctor
