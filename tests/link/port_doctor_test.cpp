// The port doctor on a small fake system (tests/data/port_doctor: /proc,
// /sys, /etc/group, lock files, what stat says through each descriptor),
// then for real on pseudo-terminals and on a device node that the user may
// not open.

#include "link/port_doctor.h"

#include "port_doctor_fixture.h"
#include "pseudo_terminal.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// Checks port_doctor by building its inputs by hand: a SystemView rooted in a fixture folder, a
// DeviceProbe and a UserIdentity go into checkPort or systemFindings, and brief turns each
// resulting finding into a short string to compare. The two live tests pass SystemView::live(),
// DeviceProbe::of and UserIdentity::current() instead, and use a child process as the holder of
// the port or as the user without access. The environment declared here goes to the spawned child.
extern char** environ;

namespace rv47::doctor {
namespace {

namespace fs = std::filesystem;

SystemView fakeSystem() {
    return test::fakeDoctorSystem();
}

// One finding as a short line the table below can name.
std::string brief(const Finding& f) {
    switch (f.problem) {
    case Problem::Vanished:
        return "vanished";
    case Problem::NotInGroup:
        return "not in " + f.group + ": " + f.fix;
    case Problem::GroupNeedsNewLogin:
        return "log in again for " + f.group;
    case Problem::NoAccess:
        return "no access";
    case Problem::HeldBy:
        return "held by " + f.process + " " + std::to_string(f.pid) +
               (f.lockFile.empty() ? "" : ", " + fs::path(f.lockFile).filename().string());
    case Problem::OtherEnd:
        return "other end " + f.process + " " + std::to_string(f.pid);
    case Problem::LockedBy:
        return "locked by " + f.process + " " + std::to_string(f.pid) + ", " +
               fs::path(f.lockFile).filename().string();
    case Problem::MayBeHeldBy:
        return "maybe " + f.process + " " + std::to_string(f.pid);
    case Problem::ModemManager:
        return std::string("ModemManager") + (f.running ? " running" : "") + ": " + f.fix;
    case Problem::Brltty:
        return std::string("brltty") + (f.running ? " running" : "") + ": " + f.fix;
    }
    return {};
}

// Keeps the order of the findings, so comparing the result with an expected list checks order and
// count too.
std::vector<std::string> briefs(const std::vector<Finding>& findings) {
    std::vector<std::string> out;
    for (const Finding& f : findings)
        out.push_back(brief(f));
    return out;
}

// The fake system's file systems (see tests/data/port_doctor/identities).
const std::string kDevFs = "0:6";
const std::string kOurPts = "0:30";
const std::string kTheirPts = "0:28";

DeviceProbe device(bool accessible, const std::string& numbers = "188:0", unsigned gid = 20,
                   unsigned mode = 0660, const std::string& fileSystem = kDevFs) {
    DeviceProbe p;
    p.exists = true;
    p.identity = test::deviceNode(fileSystem, numbers);
    p.characterDevice = true;
    p.accessible = accessible;
    p.groupId = gid;
    p.mode = mode;
    return p;
}

// Neither user has gid 20 in the list of groups, so both lack the group in their session; only the
// fixture's group file tells them apart.
const UserIdentity kBob{1000, "bob", {1000, 46}};
const UserIdentity kAlice{
    1001, "alice", {1001}}; // in dialout by /etc/group, not yet logged in again
// Expected last for every device that exists, whichever port it is; a vanished device gets no such
// entry.
const std::string kBrlttyUnseen = "maybe brltty 555";

TEST(PortDoctor, FindsWhatStandsInTheWayOnAFakeSystem) {
    const struct {
        const char* device;
        DeviceProbe probe;
        UserIdentity user;
        const char* chip;
        const char* driver;
        const char* usbId;
        std::vector<std::string> findings;
    } cases[] = {
        {"/dev/ttyUSB0",
         device(false),
         kBob,
         "CH340",
         "ch341-uart",
         "1a86:7523",
         {"not in dialout: sudo usermod -aG dialout bob", "held by ModemManager 812",
          kBrlttyUnseen}},
        {"/dev/ttyUSB0",
         device(false),
         kAlice,
         "CH340",
         "ch341-uart",
         "1a86:7523",
         {"log in again for dialout", "held by ModemManager 812", kBrlttyUnseen}},
        {"/dev/ttyUSB1",
         device(true, "188:1"),
         kBob,
         "CP210x",
         "cp210x",
         "10c4:ea60",
         {"locked by rv47 4242, LCK..ttyUSB1", kBrlttyUnseen}},
        // A stale lock (its process is gone) is no finding.
        {"/dev/ttyUSB2",
         device(true, "188:2"),
         kBob,
         "PL2303",
         "pl2303",
         "067b:2303",
         {kBrlttyUnseen}},
        // Only this program holds it.
        {"/dev/ttyUSB3",
         device(true, "188:3"),
         kBob,
         "FTDI",
         "ftdi_sio",
         "0403:6001",
         {kBrlttyUnseen}},
        // A chroot's own node of the same device is the same device.
        {"/dev/ttyACM0",
         device(true, "166:0"),
         kBob,
         "CDC ACM",
         "cdc_acm",
         "2e8a:000a",
         {"held by minicom 900", "held by gpsd 910", kBrlttyUnseen}},
        // Root's own device: no group would help.
        {"/dev/ttyS0",
         device(false, "4:64", 0, 0600),
         kBob,
         "UART",
         "port",
         "",
         {"no access", kBrlttyUnseen}},
        {"/dev/ttyUSB9", DeviceProbe{}, kBob, "", "", "", {"vanished"}},
        // Opened by its by-id link: Qt names the lock after the path it was
        // given, the uucp tools after the link's file name.
        {"/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0",
         device(true, "188:5"),
         kBob,
         "",
         "",
         "",
         {"held by rv47ctl 920, LCK..serial_by-id_usb-1a86_USB_Serial-if00-port0", kBrlttyUnseen}},
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
         device(true, "188:6"),
         kBob,
         "",
         "",
         "",
         {"locked by cu 921, LCK..usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", kBrlttyUnseen}},
        // Two devpts instances, each with a /dev/pts/1: the simulator holds
        // both ends of ours, picocom competes for it; the other instance's
        // pts/1 (sshd and rv47ctl in a container) is not ours.
        {"/dev/pts/1",
         device(true, "136:1", 5, 0620, kOurPts),
         kBob,
         "",
         "",
         "",
         {"other end rv47-radio-sim 300", "held by picocom 302", kBrlttyUnseen}},
        {"/dev/pts/1",
         device(true, "136:1", 5, 0620, kTheirPts),
         kBob,
         "",
         "",
         "",
         {"held by rv47ctl 301", "other end sshd 303", kBrlttyUnseen}},
    };
    const SystemView system = fakeSystem();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " as " + c.user.name + " on " +
                     std::to_string(c.probe.identity ? c.probe.identity->fileSystem : 0));
        const PortCheck check = checkPort(c.device, c.probe, system, c.user);
        EXPECT_EQ(check.adapter.chip, c.chip);
        EXPECT_EQ(check.adapter.driver, c.driver);
        EXPECT_EQ(check.adapter.usbId, c.usbId);
        EXPECT_EQ(briefs(check.findings), c.findings);
    }
    EXPECT_EQ(adapterInfo("/dev/ttyUSB1", system).product, "CP2102 USB to UART Bridge Controller");
}

TEST(PortDoctor, NamesTheProgramsThatGrabSerialAdapters) {
    const SystemView fake = fakeSystem();
    EXPECT_EQ(briefs(systemFindings(fake, "1a86:7523")),
              (std::vector<std::string>{
                  "ModemManager running: echo 'ATTRS{idVendor}==\"1a86\", "
                  "ATTRS{idProduct}==\"7523\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"' | sudo tee "
                  "/etc/udev/rules.d/99-rv47.rules"}));
    // Without a USB id there is no vendor and product to put into a udev rule, so the fix is to
    // disable the whole service.
    EXPECT_EQ(briefs(systemFindings(fake)),
              (std::vector<std::string>{
                  "ModemManager running: sudo systemctl disable --now ModemManager"}));

    test::TempDir other;
    fs::create_directories(other / "bin");
    // An empty file is enough to count as installed. With no process folder the finding lacks "
    // running".
    std::ofstream(other / "bin" / "brltty");
    SystemView elsewhere;
    elsewhere.programRoot = other.path();
    elsewhere.procRoot = other / "proc"; // nothing runs
    EXPECT_EQ(briefs(systemFindings(elsewhere)),
              (std::vector<std::string>{"brltty: sudo apt remove brltty"}));
}

TEST(PortDoctor, SaysEachFindingInBothLanguages) {
    const PortCheck check = checkPort("/dev/ttyUSB0", device(false), fakeSystem(), kBob);
    const std::vector<std::string> en = reportLines(check.findings, 0);
    ASSERT_GE(en.size(), 3u);
    EXPECT_EQ(en[0], "Your user bob is not in the group \"dialout\" that may use /dev/ttyUSB0. Add "
                     "it, then log out and in again:");
    EXPECT_EQ(en[1], "    sudo usermod -aG dialout bob");
    EXPECT_EQ(en[2], "ModemManager (pid 812) has /dev/ttyUSB0 open. Close it and try again.");
    EXPECT_EQ(reportLines(check.findings, 1)[2],
              "ModemManager（pid 812）正在使用 /dev/ttyUSB0。请关闭它后重试。");
    EXPECT_EQ(stateText(check, 0), "no permission");
    EXPECT_EQ(stateText(checkPort("/dev/ttyACM0", device(true, "166:0"), fakeSystem(), kBob), 1),
              "被 minicom 占用（pid 900）");
    EXPECT_EQ(stateText(checkPort("/dev/gone", DeviceProbe{}, fakeSystem(), kBob), 0), "not there");

    // The lock file is named, so "Permission error while locking the device"
    // has a culprit.
    const std::string locks = (test::dataPath("port_doctor") / "var" / "lock").string();
    const std::string byId = "/dev/serial/by-id/usb-1a86_USB_Serial-if00-port0";
    const PortCheck held = checkPort(byId, device(true, "188:5"), fakeSystem(), kBob);
    EXPECT_EQ(reportLines(obstacles(held), 0)[0],
              "rv47ctl (pid 920) has " + byId + " open and holds its lock file " + locks +
                  "/LCK..serial_by-id_usb-1a86_USB_Serial-if00-port0. Close it and try again.");
    const PortCheck locked = checkPort("/dev/ttyUSB1", device(true, "188:1"), fakeSystem(), kBob);
    EXPECT_EQ(reportLines(locked.findings, 1)[0], "rv47（pid 4242）持有 /dev/ttyUSB1 的锁文件 " +
                                                      locks + "/LCK..ttyUSB1。请关闭它后重试。");
    EXPECT_EQ(stateText(locked, 0), "in use by rv47 (pid 4242)");

    // On a pseudo-terminal the far end is named but is no obstacle; a second
    // program on our end is.
    const PortCheck pty =
        checkPort("/dev/pts/1", device(true, "136:1", 5, 0620, kOurPts), fakeSystem(), kBob);
    EXPECT_TRUE(pty.adapter.pseudoTerminal);
    EXPECT_EQ(reportLines(pty.findings, 0)[0],
              "rv47-radio-sim (pid 300) is on the other end of /dev/pts/1.");
    EXPECT_EQ(reportLines(pty.findings, 1)[0], "rv47-radio-sim（pid 300）在 /dev/pts/1 的另一端。");
    EXPECT_EQ(briefs(obstacles(pty)),
              (std::vector<std::string>{"held by picocom 302", kBrlttyUnseen}));
    EXPECT_EQ(stateText(pty, 0), "in use by picocom (pid 302)");
    PortCheck simulatorOnly = pty;
    simulatorOnly.findings.resize(1);
    EXPECT_EQ(stateText(simulatorOnly, 1), "对端：rv47-radio-sim（pid 300）");
}

TEST(PortDoctor, LooksForALockUnderEveryNameOfThePort) {
    test::TempDir dir;
    fs::create_directories(dir / "serial" / "by-id");
    std::ofstream(dir / "ttyV0");
    const fs::path link = dir / "serial" / "by-id" / "usb-radio-port0";
    fs::create_symlink(dir / "ttyV0", link);
    std::string folder = dir.path().string();
    std::replace(folder.begin(), folder.end(), '/', '_');
    const struct {
        std::string device;
        std::vector<std::string> names;
    } cases[] = {
        {"/dev/ttyUSB0", {"LCK..ttyUSB0"}},
        {"ttyUSB0", {"LCK..ttyUSB0"}},
        // A bare number is no name of a device by itself.
        {"/dev/pts/3", {"LCK..pts_3"}},
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0",
         {"LCK..serial_by-id_usb-FTDI_FT232R-if00-port0", "LCK..usb-FTDI_FT232R-if00-port0"}},
        // A link names the lock after itself in Qt, its target in the others.
        {link.string(),
         {"LCK.." + folder + "_serial_by-id_usb-radio-port0", "LCK.." + folder + "_ttyV0",
          "LCK..usb-radio-port0", "LCK..ttyV0"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lockFileNames(c.device), c.names) << c.device;
}

using test::PseudoTerminal;
using test::spawnSleeper;
using test::stopChild;

// The live system, but its lock folders are the test's own: whatever other
// programs lock on this machine is no concern of these tests.
SystemView liveWithLocksIn(const test::TempDir& dir) {
    SystemView v = SystemView::live();
    v.lockFolders = {dir.path()};
    return v;
}

// The simulator's way (master and slave) and a second program on our end.
TEST(PortDoctorLive, TellsTheFarEndFromAProgramThatHoldsARealPseudoTerminal) {
    PseudoTerminal pty;
    ASSERT_GE(pty.master, 0);
    const int slave = open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    const pid_t farEnd = spawnSleeper({{0, pty.master}, {1, slave}});
    const pid_t intruder = spawnSleeper({{0, slave}});
    close(slave);
    ASSERT_GT(farEnd, 0);
    ASSERT_GT(intruder, 0);

    test::TempDir locks;
    const PortCheck check = checkPort(pty.slave, DeviceProbe::of(pty.slave), liveWithLocksIn(locks),
                                      UserIdentity::current());
    stopChild(farEnd);
    stopChild(intruder);

    EXPECT_TRUE(check.adapter.pseudoTerminal);
    // Exactly these two, whatever else holds a pseudo-terminal on this machine.
    std::vector<std::string> found = briefs(check.findings);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"held by sleep " + std::to_string(intruder),
                                               "other end sleep " + std::to_string(farEnd)}));
    EXPECT_EQ(briefs(obstacles(check)),
              (std::vector<std::string>{"held by sleep " + std::to_string(intruder)}));
    EXPECT_EQ(stateText(check, 0), "in use by sleep (pid " + std::to_string(intruder) + ")");
}

// A container's devpts instance hands out a /dev/pts/N of its own with the
// same number and the same link text as ours: its holder is not ours.
TEST(PortDoctorLive, AnotherDevptsInstancesPseudoTerminalOfTheSameNumberIsNotOurs) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a devpts instance";
    PseudoTerminal pty;
    ASSERT_GE(pty.master, 0);
    const int index = std::stoi(pty.slave.substr(pty.slave.rfind('/') + 1));

    int ready[2];
    int done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A private mount namespace with its own /dev/pts, as a container has;
        // the parent's /dev/pts is not touched.
        close(ready[0]);
        close(done[1]);
        char status = 'x';
        if (unshare(CLONE_NEWNS) == 0 &&
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
            mount("devpts", "/dev/pts", "devpts", 0, "newinstance,ptmxmode=0666,mode=0620") == 0) {
            // Masters until the number is ours; all stay open.
            for (int n = 0; n <= index; ++n) {
                const int m = open("/dev/pts/ptmx", O_RDWR | O_NOCTTY);
                unsigned got = 0;
                int unlock = 0;
                if (m < 0 || ioctl(m, TIOCGPTN, &got) != 0 || ioctl(m, TIOCSPTLCK, &unlock) != 0)
                    break;
                if (static_cast<int>(got) == index) {
                    const std::string path = "/dev/pts/" + std::to_string(index);
                    status = open(path.c_str(), O_RDWR | O_NOCTTY) >= 0 ? 'o' : 'x';
                    break;
                }
            }
        }
        (void)!write(ready[1], &status, 1);
        (void)!read(done[0], &status, 1); // until the parent has looked
        _exit(0);
    }
    close(ready[1]);
    close(done[0]);
    char status = 0;
    const bool gotOne = read(ready[0], &status, 1) == 1 && status == 'o';
    close(ready[0]);

    test::TempDir locks;
    const PortCheck check = gotOne ? checkPort(pty.slave, DeviceProbe::of(pty.slave),
                                               liveWithLocksIn(locks), UserIdentity::current())
                                   : PortCheck{};
    close(done[1]);
    waitpid(child, nullptr, 0);
    if (!gotOne)
        GTEST_SKIP() << "cannot mount a devpts instance here";
    for (const Finding& f : check.findings)
        EXPECT_NE(f.pid, child) << brief(f);
}

// A device node in the test's own folder, owned by the dialout group, checked
// by a child process that runs as a user outside that group.
TEST(PortDoctorLive, TellsAUserOutsideTheGroupHowToJoinIt) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a device node and become another user";
    const group* dialout = getgrnam("dialout");
    if (!dialout)
        GTEST_SKIP() << "no dialout group here";
    test::TempDir dir;
    // The child is neither owner nor root, so it needs the execute bit for others to reach the
    // node inside the folder.
    fs::permissions(dir.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path node = dir / "ttyUSB7";
    if (mknod(node.c_str(), S_IFCHR | 0660, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here";
    ASSERT_EQ(chown(node.c_str(), 0, dialout->gr_gid), 0);
    // mknod's mode is cut by the umask: with 022, 0660 would become 0640 and the group would lose
    // write access.
    ASSERT_EQ(chmod(node.c_str(), 0660), 0);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Giving up root cannot be undone within a process, so a child does it and reports through the
    // pipe.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        constexpr gid_t kNobody = 65534;
        // The user id goes last, because setgroups and setgid need the privilege that setuid gives
        // up.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(3);
        const PortCheck c =
            checkPort(node, DeviceProbe::of(node), SystemView::live(), UserIdentity::current());
        std::string out;
        for (const Finding& f : c.findings)
            out += brief(f) + "\n";
        (void)!write(fds[1], out.data(), out.size());
        // _exit skips destructors and exit handlers, so the child does not remove the folder that
        // the parent's TempDir still owns.
        _exit(0);
    }
    // While the parent held a write end, the read loop below would never see the end of the data.
    close(fds[1]);
    std::string out;
    char buffer[512];
    // Reads to the end before waiting, so the child cannot block on a full pipe.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Status 3 means that the change of user failed and nothing was checked.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The account name for this id differs between systems, so it is looked up.
    const std::string name = getpwuid(65534) ? getpwuid(65534)->pw_name : "";
    // Only the first finding is compared; later ones depend on what runs on the machine.
    EXPECT_EQ(out.substr(0, out.find('\n')), "not in dialout: sudo usermod -aG dialout " + name);
}

} // namespace
} // namespace rv47::doctor
