// Replacing a file's content: what may be replaced and what is refused,
// names near the length limit, and the leftovers of saves that were killed.

#include "persistence/safe_file.h"

#include "test_data.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace rv47 {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::readBytes;
using test::writeBytes;

const Bytes kNew = {0x52, 0x56, 0x34, 0x37};

// Our temporary files in a folder.
std::vector<std::string> temporaries(const fs::path& folder) {
    // Matches on the prefix alone, so names that merely resemble a temporary file are listed too.
    // An empty result therefore proves more than the absence of well-formed names.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (n.rfind(".rv47-", 0) == 0)
            names.push_back(n);
    }
    return names;
}

// The process id of a process that has ended.
long deadPid() {
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    // Reaping matters: a child that has ended but was not waited for stays a zombie, and its
    // process id still counts as existing.
    waitpid(child, &status, 0);
    return child;
}

// GoogleTest builds a new fixture object for each test, so every test has its own folder and the
// checks for temporary files see only what that test left.
class SafeFile : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(SafeFile, ReplacesARegularFileWholeAndKeepsItsPermissions) {
    const fs::path file = dir / "radio.tw";
    // The old content is far longer than the four new bytes, so writing over it without truncating
    // would leave a visible tail.
    writeBytes(file, Bytes(5000, 0xAB));
    // Mode 0640 is set explicitly because a newly created file would seldom get it by default;
    // with umask 022, for example, it would be 0644 or 0600. A replacement has to carry the mode
    // over.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const WriteResult r = replaceFileContent(file, kNew);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(readBytes(file), kNew);
    EXPECT_EQ(fs::status(file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(temporaries(dir.path()).empty());

    // A new file, and one reached through a link (the link stays a link).
    ASSERT_TRUE(replaceFileContent(dir / "new.tw", kNew).ok);
    EXPECT_EQ(readBytes(dir / "new.tw"), kNew);
    fs::create_symlink(file, dir / "link.tw");
    ASSERT_TRUE(replaceFileContent(dir / "link.tw", Bytes{1}).ok);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link.tw")));
    EXPECT_EQ(readBytes(file), Bytes{1});
}

TEST_F(SafeFile, RefusesWhatIsNoRegularFileTheUserMayWriteAndLeavesItAsItWas) {
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    writeBytes(dir / "read-only", {9});
    fs::permissions(dir / "read-only", fs::perms::owner_read | fs::perms::group_read);
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    // Each link names the other, so following either one never reaches a file.
    fs::create_symlink(dir / "loop-b", dir / "loop-a");
    fs::create_symlink(dir / "loop-a", dir / "loop-b");
    fs::create_symlink(dir / "pipe", dir / "link-to-pipe");
    fs::create_symlink(dir / "read-only", dir / "link-to-read-only");
    // A socket, as a running program leaves one.
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (dir / "socket").string();
    // sun_path is a small fixed array. The strict comparison keeps one byte for the closing zero,
    // which the {} initialisation has already put there.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    // bind creates the socket's entry in the folder, and the entry outlives the descriptor, so its
    // type can still be checked after close.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A device node like /dev/full, made here; root may, elsewhere the case is left out.
    const bool device = mknod((dir / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;

    struct Case {
        const char* name;
        WriteRefusal refusal;
        const char* error;
    };
    // "Is a directory" and "Permission denied" are the C library's English texts for EISDIR and
    // EACCES; the other messages are the project's own wording. The links to the pipe and to the
    // read-only file expect the same refusal as their targets.
    std::vector<Case> cases = {
        {"pipe", WriteRefusal::NotRegular, "not a regular file (a device, a pipe or a socket)"},
        {"socket", WriteRefusal::NotRegular, "not a regular file (a device, a pipe or a socket)"},
        {"link-to-pipe", WriteRefusal::NotRegular,
         "not a regular file (a device, a pipe or a socket)"},
        {"folder", WriteRefusal::Folder, "Is a directory"},
        {"read-only", WriteRefusal::ReadOnly, "Permission denied"},
        {"link-to-read-only", WriteRefusal::ReadOnly, "Permission denied"},
        {"dangling", WriteRefusal::BrokenLink, "a symbolic link that leads to no file"},
        {"loop-a", WriteRefusal::LinkLoop,
         "a symbolic link loop: the links lead back to themselves"},
    };
    if (device)
        cases.push_back({"full", WriteRefusal::NotRegular,
                         "not a regular file (a device, a pipe or a socket)"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WriteResult r = replaceFileContent(dir / c.name, kNew);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.refusal, c.refusal);
        EXPECT_EQ(r.error, c.error);
        // The probe must name the same reason as the real write, so that a caller can rely on it
        // before saving.
        EXPECT_EQ(probeWritable(dir / c.name).refusal, c.refusal);
    }
    close(sock);
    EXPECT_EQ(fs::status(dir / "pipe").type(), fs::file_type::fifo);
    EXPECT_EQ(fs::status(dir / "socket").type(), fs::file_type::socket);
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_EQ(readBytes(dir / "read-only"), Bytes{9});
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "dangling")));
    // symlink_status makes this fail for any entry called "nowhere", even a link that leads to no
    // file.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "nowhere")));
    if (device) {
        EXPECT_EQ(fs::status(dir / "full").type(), fs::file_type::character);
    }
    EXPECT_TRUE(temporaries(dir.path()).empty());
}

// As root, access() says yes to every file; a file whose mode has no write
// bit at all still counts as read-only. One with any write bit does not.
TEST_F(SafeFile, AFileWithoutAnyWriteBitIsReadOnlyForRootToo) {
    // The writable column is the answer for root; for other users the expectation is worked out
    // below from the owner's write bit. For these four modes both ways agree. They would differ
    // for a mode such as 0420, which root may write but a normal owner may not.
    const struct {
        fs::perms mode;
        bool writable;
    } cases[] = {
        {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, false},
        {fs::perms::none, false},
        {fs::perms::owner_read | fs::perms::owner_write, true},
        {fs::perms::owner_write, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path file = dir / ("mode" + std::to_string(n++));
        writeBytes(file, {1});
        // The mode is set after the content, since a normal user could not open a file without
        // write permission to fill it.
        fs::permissions(file, c.mode);
        const bool asRoot = geteuid() == 0;
        // A normal user may not write a file without its owner write bit.
        const bool expected =
            asRoot ? c.writable : (c.mode & fs::perms::owner_write) != fs::perms::none;
        // The probe runs first, while the file is still as it was set up; a successful replacement
        // would change it.
        EXPECT_EQ(probeWritable(file).ok, expected) << static_cast<int>(c.mode);
        EXPECT_EQ(replaceFileContent(file, kNew).ok, expected) << static_cast<int>(c.mode);
    }
}

TEST_F(SafeFile, AFolderThatIsMissingIsRefusedBeforeAnythingIsWritten) {
    const WriteResult r = probeWritable(dir / "missing" / "radio.tw");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "No such file or directory");
    EXPECT_FALSE(replaceFileContent(dir / "missing" / "radio.tw", kNew).ok);
    // A probe of a good place leaves nothing behind.
    EXPECT_TRUE(probeWritable(dir / "radio.tw").ok);
    // Checks for any entry at all, not just names with the temporary prefix, so a stray radio.tw
    // would be noticed too.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(SafeFile, NamesUpToTheLengthLimitStillSave) {
    // 255 bytes is the usual limit for one file name on Linux. Three go to ".tw", so the longest
    // case has 252 letters. A temporary name made by adding to the target's name would not fit
    // there.
    for (std::size_t length : {200u, 239u, 240u, 247u, 250u, 254u, 255u}) {
        const std::string name = std::string(length - 3, 'n') + ".tw";
        const WriteResult r = replaceFileContent(dir / name, kNew);
        EXPECT_TRUE(r.ok) << length << ": " << r.error;
        EXPECT_EQ(readBytes(dir / name), kNew) << length;
    }
    // The temporary name is built from a process id and a number, not from the target's name. A
    // seven-digit id with the largest 32-bit number must still stay within 30 characters, far
    // below the limit.
    EXPECT_LE(temporaryFileName(4194304, 0xFFFFFFFF).size(), 30u);
    EXPECT_TRUE(temporaries(dir.path()).empty());
}

TEST_F(SafeFile, TheNextSaveRemovesLeftoversOfSavesWhoseProcessIsGone) {
    const long dead = deadPid();
    // This process is running, so a file bearing its id must survive, even though the save below
    // did not create it.
    const std::string mine = temporaryFileName(getpid(), 0x1234);
    const std::string deadOnes[] = {temporaryFileName(dead, 0xabcdef01),
                                    temporaryFileName(dead, 7)};
    const std::string alive = temporaryFileName(getppid(), 0x42); // a running process
    // Near misses that must stay: one built on the target's name, one whose process id is no
    // number, one whose last part is no number, and one that has a dead process id but lacks the
    // leading dot.
    const std::string others[] = {".radio.tw.1234.tmp", ".rv47-x-1.tmp", ".rv47-12-zz.tmp",
                                  "rv47-" + std::to_string(dead) + "-1.tmp"};
    for (const std::string& n : deadOnes)
        writeBytes(dir / n, {1});
    for (const std::string& n : {mine, alive})
        writeBytes(dir / n, {1});
    for (const std::string& n : others)
        writeBytes(dir / n, {1});

    // The save goes to a different name in the same folder; it is the folder that gets tidied, not
    // one target's leftovers.
    ASSERT_TRUE(replaceFileContent(dir / "radio.tw", kNew).ok);
    for (const std::string& n : deadOnes)
        EXPECT_FALSE(fs::exists(dir / n)) << n;
    for (const std::string& n : {mine, alive})
        EXPECT_TRUE(fs::exists(dir / n)) << n;
    for (const std::string& n : others)
        EXPECT_TRUE(fs::exists(dir / n)) << n;
}

// Saves killed at every moment: the target is always either the old or the
// new content, and after one more save no temporary file is left.
TEST_F(SafeFile, KilledSavesNeverDamageTheTargetAndLeaveNothingForLong) {
    const fs::path file = dir / "radio.tw";
    const Bytes oldContent(4096, 0x11);
    const Bytes newContent(512 * 1024, 0x22); // long enough to be caught part-way
    writeBytes(file, oldContent);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = fork();
        if (child == 0) {
            // The child saves until it is killed and never returns into the test code.
            for (;;)
                replaceFileContent(file, newContent);
        }
        // The delay grows from 200 to 6050 microseconds over the 40 rounds, so the kills land at
        // different stages of a save.
        usleep(static_cast<useconds_t>(200 + 150 * round));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting makes sure the child is gone before the file is read, and reaps it so that its
        // process id counts as dead in the cleanup after the loop.
        waitpid(child, &status, 0);
        const Bytes now = readBytes(file);
        // The target is not reset between rounds, so the old content is possible only until the
        // first save completes. Whole contents are compared, so a partly written file matches
        // neither.
        EXPECT_TRUE(now == oldContent || now == newContent) << "round " << round;
    }
    // This save, made by the surviving process, is what clears away the temporary files of the
    // killed children.
    ASSERT_TRUE(replaceFileContent(file, oldContent).ok);
    EXPECT_TRUE(temporaries(dir.path()).empty());
}

} // namespace
} // namespace rv47
