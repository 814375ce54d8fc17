// The port doctor on a small fake system (tests/data/port_doctor: /proc,
// /sys, /etc/group, lock files), then once for real on a pseudo-terminal and
// on a device node that the user may not open.

#include "link/port_doctor.h"

#include "test_data.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The fixed pid 77 stands for this program, so the /dev/ttyUSB3 case gives the same result
// whatever pid the test run really has.
SystemView fakeSystem() {
    const fs::path root = test::dataPath("port_doctor");
    SystemView v;
    v.procRoot = root / "proc";
    v.sysRoot = root / "sys";
    v.groupFile = root / "etc" / "group";
    v.programRoot = root;
    v.lockFolders = {root / "var" / "lock"};
    v.ownPid = 77;
    return v;
}

// One finding as a short line the table below can name.
std::string brief(const Finding& f) {
    // Group, process, pid and fix go into the string, so a right problem with a wrong command or
    // pid still fails the comparison. A problem without a case here yields an empty string.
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
        return "held by " + f.process + " " + std::to_string(f.pid);
    case Problem::LockedBy:
        return "locked by " + f.process + " " + std::to_string(f.pid);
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

// The defaults describe a node whose group may read and write. The tables expect gid 20 to resolve
// to dialout through the fixture's group file, while /dev/ttyS0 passes gid 0 and mode 0600, which
// leaves the group no rights.
DeviceProbe device(bool accessible, unsigned gid = 20, unsigned mode = 0660) {
    DeviceProbe p;
    p.exists = true;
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
         device(true),
         kBob,
         "CP210x",
         "cp210x",
         "10c4:ea60",
         {"locked by rv47 4242", kBrlttyUnseen}},
        // A stale lock (its process is gone) is no finding.
        {"/dev/ttyUSB2", device(true), kBob, "PL2303", "pl2303", "067b:2303", {kBrlttyUnseen}},
        // Only this program holds it.
        {"/dev/ttyUSB3", device(true), kBob, "FTDI", "ftdi_sio", "0403:6001", {kBrlttyUnseen}},
        {"/dev/ttyACM0",
         device(true),
         kBob,
         "CDC ACM",
         "cdc_acm",
         "2e8a:000a",
         {"held by minicom 900", kBrlttyUnseen}},
        // Root's own device: no group would help.
        {"/dev/ttyS0",
         device(false, 0, 0600),
         kBob,
         "UART",
         "port",
         "",
         {"no access", kBrlttyUnseen}},
        {"/dev/ttyUSB9", DeviceProbe{}, kBob, "", "", "", {"vanished"}},
    };
    const SystemView system = fakeSystem();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " as " + c.user.name);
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
    // Stops before the indexing below could run past the end.
    ASSERT_GE(en.size(), 3u);
    EXPECT_EQ(en[0], "Your user bob is not in the group \"dialout\" that may use /dev/ttyUSB0. Add "
                     "it, then log out and in again:");
    // The group finding takes two lines, the sentence and its indented command, so the next
    // finding starts at index 2 in either language.
    EXPECT_EQ(en[1], "    sudo usermod -aG dialout bob");
    EXPECT_EQ(en[2], "ModemManager (pid 812) has /dev/ttyUSB0 open. Close it and try again.");
    EXPECT_EQ(reportLines(check.findings, 1)[2],
              "ModemManager（pid 812）正在使用 /dev/ttyUSB0。请关闭它后重试。");
    // This port is also held by ModemManager; the one-line state names the missing permission
    // first.
    EXPECT_EQ(stateText(check, 0), "no permission");
    EXPECT_EQ(stateText(checkPort("/dev/ttyACM0", device(true), fakeSystem(), kBob), 1),
              "被 minicom 占用（pid 900）");
    EXPECT_EQ(stateText(checkPort("/dev/gone", DeviceProbe{}, fakeSystem(), kBob), 0), "not there");
}

// A pseudo-terminal whose slave end another process keeps open.
TEST(PortDoctorLive, SeesTheProcessHoldingARealPseudoTerminal) {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    // ptsname returns a static buffer, hence the copy. The slave can be opened only after grantpt
    // and unlockpt.
    const std::string slave = ptsname(master);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The open happens in the child, as its stdin; the test itself holds only the master end.
    posix_spawn_file_actions_addopen(&actions, 0, slave.c_str(), O_RDWR | O_NOCTTY, 0);
    char sleepName[] = "sleep";
    char seconds[] = "30";
    char* argv[] = {sleepName, seconds, nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawnp(&child, "sleep", &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // The child has the slave open once its stdin is set up.
    PortCheck check;
    // Polls up to 200 times with 10 ms pauses, about 2 seconds, well within the child's 30.
    for (int i = 0; i < 200; ++i) {
        check =
            checkPort(slave, DeviceProbe::of(slave), SystemView::live(), UserIdentity::current());
        if (!check.findings.empty())
            break;
        usleep(10000);
    }
    // Ends and reaps the child before the expectations; they use the stored check, which still
    // names its pid.
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    close(master);

    EXPECT_TRUE(check.adapter.pseudoTerminal);
    // Shared by its nature: the other end is no obstacle, only a note.
    EXPECT_TRUE(obstacles(check).empty());
    EXPECT_EQ(stateText(check, 0), "other end: sleep (pid " + std::to_string(child) + ")");
    // Searches the whole list, since the live system may add findings of its own.
    bool seen = false;
    for (const Finding& f : check.findings)
        seen = seen || (f.problem == Problem::HeldBy && f.pid == child && f.process == "sleep");
    EXPECT_TRUE(seen) << testing::PrintToString(briefs(check.findings));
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
