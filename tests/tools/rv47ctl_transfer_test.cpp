// rv47ctl read and write against the radio simulator on a pseudo-terminal:
// the bytes that arrive, with and without faults on the line, and a small
// fault campaign end to end (real time, so a sample of the one in
// tests/link).

#include "link/clone_protocol.h"
#include "link/write_check.h"
#include "model/app_state.h"
#include "model/settings.h"
#include "persistence/backups.h"
#include "persistence/data_file.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Starts the radio simulator and the rv47ctl program as separate processes and judges each
// transfer from outside: by exit status, printed text, the files left on disk and the memory the
// simulator saves when it ends. A test builds a byte pattern, starts a Simulator in the fixture's
// temporary folder, checks ready(), calls run(), and stops the simulator before looking at its
// memory or transcript. Expected contents come from the link library's own row orders and write
// preparation, so these tests follow changes made there. Line faults are placed by message number,
// so any change to the message sequence moves them.
extern char** environ;

namespace rv47 {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::readText;
using test::writeBytes;
using Bytes = std::vector<std::uint8_t>;

// The environment with private settings and data folders (data beside the
// settings), so no test touches the user's port map or backups.
std::vector<std::string> environment(const fs::path& config) {
    // Inherited copies of both variables are dropped before the private ones are appended, since
    // with two entries of one name it would be up to the child's lookup which one wins. The
    // lengths 16 and 14 include the equals sign, so only these exact names match.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0 &&
            std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0)
            env.emplace_back(*e);
    env.push_back("XDG_CONFIG_HOME=" + config.string());
    // With config at <dir>/config this gives <dir>/data, which is where the backup checks look for
    // data/rv47/backups.
    env.push_back("XDG_DATA_HOME=" + (config.parent_path() / "data").string());
    return env;
}

// Starts program with args and returns its pid, or -1 when it could not be started. The caller
// owns both the file actions, which it must destroy, and the pid, which it must wait for.
pid_t spawn(const std::string& program, const std::vector<std::string>& args,
            posix_spawn_file_actions_t* actions, const fs::path& config) {
    // The strings are all stored before any pointer is taken: a later insertion could reallocate
    // the vector and move short strings, leaving argv pointing at freed memory. The same holds for
    // envStore below. Both must live until posix_spawn returns.
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    // Both arrays end in a null pointer, which is how exec finds their end.
    argv.push_back(nullptr);
    std::vector<std::string> envStore = environment(config);
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number instead of setting errno, so any nonzero result means
    // that there is no child to wait for.
    if (posix_spawn(&pid, program.c_str(), actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// Blocks until the child ends, without a time limit. A death by signal becomes 128 plus the signal
// number, so a crash with SIGSEGV (11) gives 139 and can't be mistaken for the statuses 0, 1 and 2
// that the tests expect.
int waitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// The simulator as a child process, its link in a private folder.
class Simulator {
public:
    // Leaves ready() false, without throwing, when the pipe, the start or the greeting fails, so a
    // test must assert ready() before it uses the link. File names within dir are fixed: two
    // simulators in one folder must not run at the same time.
    Simulator(const fs::path& dir, const RadioImage::Bytes& memory,
              std::vector<std::string> options)
        : dir_(dir) {
        writeBytes(dir_ / "radio-in.bin", Bytes(memory.begin(), memory.end()));
        std::vector<std::string> args{"--link",     link().string(),
                                      "--load",     (dir_ / "radio-in.bin").string(),
                                      "--save-raw", memoryFile().string()};
        // The test's own options follow the fixed ones, so a test adds faults or a transcript
        // without restating the link and memory files.
        args.insert(args.end(), options.begin(), options.end());

        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The order matters in the child: the write end is first duplicated onto standard output,
        // then both original descriptors are closed so that only descriptor 1 still refers to the
        // pipe.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        pid_ = spawn(RV47_RADIO_SIM_PATH, args, &actions, dir_ / "config");
        posix_spawn_file_actions_destroy(&actions);
        // The parent must give up its copy of the write end. Otherwise a simulator that dies at
        // once would not produce an end of file, and the loop below would sit out its full
        // timeout.
        close(out[1]);
        // The simulator says "ready" once the link can be opened.
        std::string line;
        char c = 0;
        // Reads one byte at a time so that it stops right at the first newline. The loop also ends
        // on a failed start, on end of file, or when 10 seconds pass without a byte; the limit is
        // per byte, not for the whole line.
        pollfd p{out[0], POLLIN, 0};
        while (pid_ > 0 && line.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1 &&
               read(out[0], &c, 1) == 1)
            line += c;
        close(out[0]);
        // A prefix test: rfind with position 0 can only match at the start, so the greeting may
        // carry more text after the word.
        ready_ = line.rfind("ready", 0) == 0;
    }
    ~Simulator() { stop(); }
    // A copy would hold the same pid, and both destructors would signal and wait for one process.
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    bool ready() const { return ready_; }
    fs::path link() const { return dir_ / "radio"; }
    fs::path memoryFile() const { return dir_ / "radio-out.bin"; }

    /// Ends the simulator (it saves its memory then) and returns that memory.
    Bytes memory() {
        // The order is required: the file is complete only after the process has exited. Because
        // this ends the simulator, no transfer can follow, but calling it again just reads the
        // file once more.
        stop();
        return readBytes(memoryFile());
    }
    // Can be called repeatedly: the pid is reset to -1 after the wait, so the destructor does
    // nothing after an explicit stop and never signals a pid that the system may have reused.
    void stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        // Waiting also reaps the child. Returning straight after the signal would let callers read
        // the memory or transcript while the simulator is still finishing them.
        waitExit(pid_);
        pid_ = -1;
    }

private:
    fs::path dir_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

struct ToolRun {
    // Stays -1 when the tool could not be started, which no test accepts as a result.
    int status = -1;
    std::string out;
    std::string err;
};

// A memory in which every row differs from every other; the channel rows
// start with a byte other than 0xFF except where a test says so.
RadioImage::Bytes patternMemory(unsigned seed, int channels) {
    RadioImage::Bytes m;
    // The remainder keeps the values within 0..199, so no generated byte is 0xFF. The multiplier
    // is forced odd: seed 2 multiplies by 3. For seed 7, byte 0 is 7, byte 1 is 14 and byte 16 is
    // (112 + 1 + 7) % 200 = 120.
    for (std::size_t a = 0; a < m.size(); ++a)
        m[a] = static_cast<std::uint8_t>((a * (seed | 1) + a / 16 + seed) % 200);
    // Set after the fill, which would otherwise overwrite it. This byte decides how many channel
    // rows a transfer moves.
    m[layout::kChannelCount] = static_cast<std::uint8_t>(channels);
    return m;
}

// A new document as rv47ctl read starts from.
RadioImage newImage() {
    AppState state;
    state.image.at(layout::kChannelCount) = static_cast<std::uint8_t>(state.channelCount());
    setImageDefaults(state);
    return state.image;
}

// Compares one row of a saved memory with an image. The size is checked first so that a missing or
// short memory file counts as a mismatch instead of sending the iterators past the end.
bool sameRow(const Bytes& a, const RadioImage& image, int row) {
    return a.size() == kImageSize &&
           std::equal(image.row(row).begin(), image.row(row).end(), a.begin() + row * kRowSize);
}

class Rv47ctlTransfer : public ::testing::Test {
protected:
    // Belongs to the fixture, so it outlives the Simulator objects local to a test body: their
    // destructors still find the folder when the simulator saves its memory.
    test::TempDir dir;

    // Runs rv47ctl to its end and collects its output. Output goes to files rather than pipes, so
    // the tool can't block on a full pipe while nobody reads. Each run truncates those files, so
    // results of an earlier run in the same test don't leak into the next.
    ToolRun run(const std::vector<std::string>& args, const fs::path& workingFolder = {}) const {
        const fs::path outFile = dir / "tool.out";
        const fs::path errFile = dir / "tool.err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The folder changes only in the child; the test process and a running simulator keep
        // theirs. The child changes folder before it executes the program, so a relative program
        // path would be looked up from there.
        if (!workingFolder.empty())
            posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
        // Standard input is empty, so a tool that asked a question would see end of file rather
        // than wait on the terminal of whoever runs the tests.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        const pid_t pid = spawn(RV47CTL_PATH, args, &actions, dir / "config");
        posix_spawn_file_actions_destroy(&actions);
        ToolRun r;
        if (pid > 0)
            r.status = waitExit(pid);
        r.out = readText(outFile);
        r.err = readText(errFile);
        return r;
    }

    /// The image a completed read leaves: new-document rows, with the rows
    /// the radio sent.
    static RadioImage expectedRead(const RadioImage::Bytes& radio, int channels) {
        // Rows outside the read order keep their new-document values. An image that took in
        // additional rows from the radio therefore compares unequal, just like one that lacks a
        // row.
        RadioImage image = newImage();
        for (int r : clone::readOrder(channels))
            std::copy_n(radio.begin() + r * kRowSize, kRowSize, image.row(r).begin());
        return image;
    }
};

struct LineCase {
    std::string name;
    std::vector<std::string> simOptions;
};

// GoogleTest finds this overload through the type's namespace and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadOverTheLine : public Rv47ctlTransfer, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ReadOverTheLine, DataFileHoldsExactlyTheRadiosRows) {
    const RadioImage::Bytes radio = patternMemory(7, 12);
    Simulator sim(dir.path(), radio, GetParam().simOptions);
    ASSERT_TRUE(sim.ready());
    const fs::path out = dir / "read.tw";

    const ToolRun r = run({"read", "--port", sim.link().string(), "-o", out.string()});

    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Reading completed!"), std::string::npos) << r.out;
    const DataFileContent file = readDataFile(out);
    ASSERT_EQ(file.status, DataFileStatus::Ok);
    EXPECT_EQ(file.image, expectedRead(radio, 12));
    EXPECT_EQ(sim.memory(), Bytes(radio.begin(), radio.end())); // a read changes nothing

    // The read is kept as a backup too, the same image.
    const std::vector<BackupEntry> backups = listBackups(dir / "data" / "rv47" / "backups");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(readDataFile(backups[0].path).image, file.image);
}

INSTANTIATE_TEST_SUITE_P(Faults, ReadOverTheLine,
                         ::testing::Values(LineCase{"Clean", {}},
                                           LineCase{"LostIdentReply", {"--fault", "drop@2"}},
                                           LineCase{"LostReadReply", {"--fault", "drop@4"}},
                                           LineCase{"ShortReadReply", {"--fault", "short@6:19"}},
                                           LineCase{"LateReadReply", {"--fault", "delay@8:310"}},
                                           LineCase{"LateAck", {"--fault", "delay@9:310"}},
                                           LineCase{"WrongAck", {"--fault", "wrong@5:0x15"}},
                                           LineCase{"LateAckAfterARow", {"--fault", "delay@7:400"}},
                                           LineCase{"DuplicatedAck", {"--fault", "dup@5"}},
                                           LineCase{"StrayBeforeHandshakeAck", {"--stray", "5"}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Rv47ctlTransfer, ReadOfAHundredFiftyChannelRadioTakesSixteen) {
    const RadioImage::Bytes radio = patternMemory(3, 40);
    Simulator sim(dir.path(), radio, {"--ident-channels", "150"});
    ASSERT_TRUE(sim.ready());
    const fs::path out = dir / "read.tw";
    ASSERT_EQ(run({"read", "--port", sim.link().string(), "-o", out.string()}).status, 0);
    EXPECT_EQ(readDataFile(out).image, expectedRead(radio, 16));
}

struct FailCase {
    std::string name;
    std::vector<std::string> simOptions;
    std::vector<std::string> toolOptions;
    std::string cause;
};

void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadThatFails : public Rv47ctlTransfer, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ReadThatFails, WritesNothingAndSaysWhy) {
    Simulator sim(dir.path(), patternMemory(5, 30), GetParam().simOptions);
    ASSERT_TRUE(sim.ready());
    const fs::path out = dir / "read.tw";
    writeBytes(dir / "keep.tw", {1, 2, 3});
    std::vector<std::string> args{"read", "--port", sim.link().string(), "-o", out.string()};
    args.insert(args.end(), GetParam().toolOptions.begin(), GetParam().toolOptions.end());

    const ToolRun r = run(args);

    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(out));
    const auto& options = GetParam().toolOptions;
    const bool chinese = std::find(options.begin(), options.end(), "zh") != options.end();
    // The tool's own lines speak the language asked for too, and name the cause.
    const std::string incomplete = chinese ? "上的读取未完成：" : "did not complete: ";
    EXPECT_NE(r.err.find(incomplete + GetParam().cause), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(chinese ? "；未写入任何文件" : "; nothing written"), std::string::npos)
        << r.err;
    if (chinese) {
        EXPECT_EQ(r.err.find("did not complete"), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.out.find("completed!"), std::string::npos) << r.out;
    // --retries answers the question: the tool says what it does instead of asking.
    if (options.size() == 2 && options[0] == "--retries") {
        const std::string last = "Retrying (" + options[1] + " of " + options[1] + ")";
        EXPECT_NE(r.err.find(last), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Retry or Cancel?"), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ReadThatFails,
    ::testing::Values(
        FailCase{"SilentRadio", {"--silent"}, {}, "the radio did not answer"},
        FailCase{"SilentRadioInChinese", {"--silent"}, {"--lang", "zh"}, "对讲机没有应答"},
        FailCase{
            "SilentRadioWithRetry", {"--silent"}, {"--retries", "1"}, "the radio did not answer"},
        FailCase{"HangUpMidway",
                 {"--hangup-after", "20"},
                 {},
                 "the line was hung up or the cable unplugged"},
        FailCase{"HangUpAndRetry",
                 {"--hangup-after", "20"},
                 {"--retries", "2"},
                 "the port could not be opened"},
        FailCase{"WrongAnswers",
                 {"--fault", "short@2", "--fault", "short@3", "--fault", "short@4", "--fault",
                  "short@5", "--fault", "short@6", "--fault", "short@7", "--fault", "short@8",
                  "--fault", "short@9"},
                 {},
                 "the radio's answer was wrong"},
        FailCase{"EchoingCable",
                 {"--echo"},
                 {},
                 "the cable echoes: every answer begins with a copy of what was sent"}),
    [](const auto& info) { return info.param.name; });

// An output that cannot be written is found out before the radio is read
// (it once was found out after the whole transfer).
TEST_F(Rv47ctlTransfer, ReadRefusesAnUnwritableOutputBeforeTheTransfer) {
    const fs::path transcript = dir / "transcript.txt";
    writeBytes(dir / "read-only.tw", {1, 2, 3});
    // This case relies on file permissions being enforced for the user running the tests.
    fs::permissions(dir / "read-only.tw", fs::perms::owner_read);
    // A plain blocking open of a FIFO for writing waits until someone reads, so a tool that just
    // tried to open this path would hang here, and waitExit with it. The path has to be recognised
    // by its type.
    ASSERT_EQ(mkfifo((dir / "pipe.tw").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.tw");
    const struct {
        fs::path out;
        const char* reason;
    } cases[] = {{dir / "missing" / "read.tw", "No such file or directory"},
                 {dir / "read-only.tw", "Permission denied"},
                 {dir / "pipe.tw", "not a regular file"},
                 {dir / "folder.tw", "Is a directory"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out.string());
        // A fresh simulator for each path, destroyed at the end of the round, so the fixed link
        // name and the transcript path are free again for the next one.
        Simulator sim(dir.path(), patternMemory(5, 8), {"--transcript", transcript.string()});
        ASSERT_TRUE(sim.ready());
        const ToolRun r = run({"read", "--port", sim.link().string(), "-o", c.out.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("completed!"), std::string::npos) << r.out;
        // Stopped before the transcript is read, so nothing can still be added to it after the
        // check.
        sim.stop();
        EXPECT_EQ(readText(transcript), ""); // the radio heard nothing
    }
    // A refusal must leave the target as it was: the old bytes stay in place, and the FIFO is not
    // replaced by a regular file.
    EXPECT_EQ(readBytes(dir / "read-only.tw"), (Bytes{1, 2, 3}));
    EXPECT_EQ(fs::status(dir / "pipe.tw").type(), fs::file_type::fifo);
}

TEST_F(Rv47ctlTransfer, ReadFromAPortWithNoDeviceFailsCleanly) {
    const fs::path out = dir / "read.tw";
    const ToolRun r = run({"read", "--port", "COM77", "-o", out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(r.err.find("COM77"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("did not complete: the port could not be opened (There is no serial "
                         "device COM77.)"),
              std::string::npos)
        << r.err;
}

// Covers a port name that is not accepted, a missing output, a missing port, a retry count that is
// not a number and a write without a file. None of them needs a simulator, as the arguments are
// rejected before any transfer.
TEST_F(Rv47ctlTransfer, BadPortArgumentsAreUsageErrors) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"read", "--port", "ttyUSB0", "-o", "x.tw"},
          {"read", "--port", "COM1"},
          {"read", "-o", "x.tw"},
          {"read", "--port", "COM1", "-o", "x.tw", "--retries", "many"},
          {"write", "--port", "COM1"}}) {
        const ToolRun r = run(args);
        EXPECT_EQ(r.status, 2) << args[1] << " " << args[2] << ": " << r.err;
    }
}

class WriteOverTheLine : public Rv47ctlTransfer, public ::testing::WithParamInterface<LineCase> {};

TEST_P(WriteOverTheLine, RadioHoldsTheFilesRowsAndKeepsTheRest) {
    const RadioImage::Bytes before = patternMemory(11, 5);
    RadioImage file;
    const RadioImage::Bytes fileBytes = patternMemory(29, 10);
    std::copy(fileBytes.begin(), fileBytes.end(), file.bytes().begin());
    std::fill(file.row(3).begin(), file.row(3).end(), 0xFF); // an empty channel
    ASSERT_TRUE(writeDataFile(dir / "write.tw", file).ok);
    Simulator sim(dir.path(), before, GetParam().simOptions);
    ASSERT_TRUE(sim.ready());

    const ToolRun r = run({"write", (dir / "write.tw").string(), "--port", sim.link().string()});

    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Writing completed!"), std::string::npos) << r.out;
    RadioImage sent = file;
    clone::prepareImageForWrite(sent);
    const Bytes after = sim.memory();
    const std::vector<int> rows = clone::writeOrder(10);
    RadioImage old;
    std::copy(before.begin(), before.end(), old.bytes().begin());
    for (int row = 0; row < kRowCount; ++row) {
        const bool moved = std::find(rows.begin(), rows.end(), row) != rows.end();
        EXPECT_TRUE(sameRow(after, moved ? sent : old, row)) << "row " << row;
    }
    // The file itself is not changed.
    EXPECT_EQ(readDataFile(dir / "write.tw").image, file);
}

// The write reads the radio first: 60 messages for its 5 channels (handshake,
// identification, Ack, a request and an Ack for each of 14 rows, the same
// again for every row the write changes, here all 14, end mark), so the
// write's own messages count from 61.
INSTANTIATE_TEST_SUITE_P(
    Faults, WriteOverTheLine,
    ::testing::Values(LineCase{"Clean", {}}, LineCase{"LostAck", {"--fault", "drop@66"}},
                      LineCase{"WrongAck", {"--fault", "wrong@68:0x15"}},
                      LineCase{"LateAck", {"--fault", "delay@65:400"}},
                      LineCase{"LostReadBeforeTheWrite", {"--fault", "drop@6"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(Rv47ctlTransfer, WriteKeepsABackupOfWhatTheRadioHeldAndWritesAfterIt) {
    const RadioImage::Bytes before = patternMemory(11, 5);
    RadioImage file;
    const RadioImage::Bytes fileBytes = patternMemory(29, 10);
    std::copy(fileBytes.begin(), fileBytes.end(), file.bytes().begin());
    ASSERT_TRUE(writeDataFile(dir / "write.tw", file).ok);
    Simulator sim(dir.path(), before, {"--transcript", (dir / "tr.txt").string()});
    ASSERT_TRUE(sim.ready());

    const ToolRun r = run({"write", (dir / "write.tw").string(), "--port", sim.link().string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Writing completed!\n"); // the read before it is not announced

    const std::vector<BackupEntry> backups = listBackups(dir / "data" / "rv47" / "backups");
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(readDataFile(backups[0].path).image, expectedRead(before, 5));
    sim.stop();
    // A whole read ends (its end mark) before the write's handshake; the
    // write reads its rows back before its own end mark.
    const std::string transcript = readText(dir / "tr.txt");
    const std::size_t firstEnd = transcript.find(" end: ");
    const std::size_t firstWrite = transcript.find(" write ");
    const std::size_t lastWrite = transcript.rfind(" write ");
    ASSERT_NE(firstWrite, std::string::npos) << transcript;
    EXPECT_LT(transcript.find(" read "), firstEnd);
    EXPECT_LT(firstEnd, firstWrite);
    EXPECT_NE(transcript.find(" read 107:", lastWrite), std::string::npos);
    EXPECT_EQ(transcript.find(" end: ", firstEnd + 1), transcript.rfind(" end: "));
}

TEST_F(Rv47ctlTransfer, WriteVerifiesByDefaultAndNamesARowTheRadioStoredWrongly) {
    const RadioImage::Bytes before = patternMemory(11, 5);
    RadioImage file;
    const RadioImage::Bytes fileBytes = patternMemory(29, 10);
    std::copy(fileBytes.begin(), fileBytes.end(), file.bytes().begin());
    ASSERT_TRUE(writeDataFile(dir / "write.tw", file).ok);
    // 60 messages read the radio first (every row twice: the write changes
    // them all); the write's rows are messages 64.., so message 67 carries
    // row 3 (channel 4).
    const struct {
        std::vector<std::string> flags;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{}, 1, "", "written: CH. 4."},
        {{"--verify"}, 1, "", "written: CH. 4."},
        {{"--no-verify"}, 0, "Writing completed!\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.flags));
        Simulator sim(dir.path(), before, {"--fault", "misstore@67:5"});
        ASSERT_TRUE(sim.ready());
        std::vector<std::string> args{"write", (dir / "write.tw").string(), "--port",
                                      sim.link().string()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        const ToolRun r = run(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        if (*c.err) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        }
        EXPECT_EQ(r.err.find("Writing completed!"), std::string::npos);
        // Either way the radio holds the wrong byte: only verify says so.
        const Bytes after = sim.memory();
        EXPECT_NE(after[3 * kRowSize + 5], file.at(3, 5));
    }
    EXPECT_EQ(
        run({"write", (dir / "write.tw").string(), "--port", "COM1", "--verify", "--no-verify"})
            .status,
        2);
}

TEST_F(Rv47ctlTransfer, WriteDiffSaysWhatWouldChangeAndWritesNothing) {
    RadioImage radio = newImage();
    radio.at(layout::kChannelCount) = 3;
    const std::uint8_t ch1[16] = {0x00, 0x25, 0x01, 0x40, 0x00, 0x25, 0x01, 0x40,
                                  0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x00, 0xFF, 0xFF};
    std::copy(std::begin(ch1), std::end(ch1), radio.row(0).begin());
    radio.emptyMap().reset(0);
    clone::prepareImageForWrite(radio); // as a write left it
    RadioImage file = radio;
    file.at(layout::kSquelch) = 2;
    file.at(0, layout::kTxTone) = 0x13; // D023N
    file.at(0, layout::kTxTone + 1) = 0x28;
    ASSERT_TRUE(writeDataFile(dir / "changed.tw", file).ok);
    ASSERT_TRUE(writeDataFile(dir / "same.tw", radio).ok);
    Simulator sim(dir.path(), radio.bytes(), {});
    ASSERT_TRUE(sim.ready());

    const ToolRun changed =
        run({"write", (dir / "changed.tw").string(), "--port", sim.link().string(), "--diff"});
    EXPECT_EQ(changed.status, 1) << changed.err;
    EXPECT_EQ(changed.out, "Squelch Level: 5 → 2\nCH. 1: CTCSS/DCS Enc None → D023N\n");
    const ToolRun same =
        run({"write", (dir / "same.tw").string(), "--port", sim.link().string(), "--diff"});
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(same.out, "The radio already holds this.\n");

    EXPECT_EQ(sim.memory(), Bytes(radio.bytes().begin(), radio.bytes().end()));
    // Each look at the radio is kept as a backup.
    EXPECT_EQ(listBackups(dir / "data" / "rv47" / "backups").size(), 2u);

    // A radio that does not answer is neither "same" nor "different".
    Simulator silent(dir.path(), radio.bytes(), {"--silent"});
    ASSERT_TRUE(silent.ready());
    const ToolRun none =
        run({"write", (dir / "same.tw").string(), "--port", silent.link().string(), "--diff"});
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("reading the radio before the write did not complete"),
              std::string::npos)
        << none.err;
}

struct StopCase {
    std::string name;
    std::string hangUpAfter; // message
    std::vector<std::string> toolOptions;
    // Text that must appear in the error output. When it is empty, the test instead requires that
    // "partly" does not appear, since a false warning would be as misleading as a missing one.
    std::string partlyWritten; // empty: not said
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteThatStopsOnTheLine : public Rv47ctlTransfer,
                                public ::testing::WithParamInterface<StopCase> {};

TEST_P(WriteThatStopsOnTheLine, FailsAndSaysWhetherTheRadioIsPartlyWritten) {
    const auto& c = GetParam();
    RadioImage file = newImage();
    ASSERT_TRUE(writeDataFile(dir / "write.tw", file).ok);
    Simulator sim(dir.path(), patternMemory(2, 5), {"--hangup-after", c.hangUpAfter});
    ASSERT_TRUE(sim.ready());
    std::vector<std::string> args{"write", (dir / "write.tw").string(), "--port",
                                  sim.link().string()};
    args.insert(args.end(), c.toolOptions.begin(), c.toolOptions.end());

    const ToolRun r = run(args);

    EXPECT_EQ(r.status, 1);
    const bool chinese =
        std::find(c.toolOptions.begin(), c.toolOptions.end(), "zh") != c.toolOptions.end();
    EXPECT_NE(r.err.find(chinese ? "上的写入未完成" : "did not complete"), std::string::npos)
        << r.err;
    if (c.partlyWritten.empty()) {
        EXPECT_EQ(r.err.find("partly"), std::string::npos) << r.err;
    } else {
        EXPECT_NE(r.err.find(c.partlyWritten), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    HangUps, WriteThatStopsOnTheLine,
    ::testing::Values(
        // messages: 1..60 the read before the write (5 channels, every row
        // read twice), then 61 handshake, 62 ident, 63 its Ack, then one per row
        StopCase{"AfterRowsWentOut", "68", {}, "the radio now holds a partly written memory"},
        StopCase{"InChinese", "68", {"--lang", "zh"}, "对讲机内的数据只写入了一部分"},
        StopCase{"BeforeTheFirstRow", "62", {}, ""},
        StopCase{"InTheReadBeforeTheWrite", "8", {}, ""}),
    [](const auto& info) { return info.param.name; });

// A hang-up is told by its cause in the language asked for, never by the
// system's English text of the broken line; and a write whose read stopped
// says that the radio, not a file, was left as it was.
TEST_F(Rv47ctlTransfer, HangUpInChineseIsToldInChineseOnly) {
    struct Case {
        std::string hangUpAfter;
        std::string says;
    };
    for (const Case& c :
         {Case{"8", "写入前读取对讲机未完成：线路已挂断或数据线已拔下；对讲机未写入任何数据"},
          Case{"68", "对讲机内的数据只写入了一部分"}}) {
        SCOPED_TRACE(c.hangUpAfter);
        ASSERT_TRUE(writeDataFile(dir / "write.tw", newImage()).ok);
        Simulator sim(dir.path(), patternMemory(2, 5), {"--hangup-after", c.hangUpAfter});
        ASSERT_TRUE(sim.ready());

        const ToolRun r = run(
            {"write", (dir / "write.tw").string(), "--port", sim.link().string(), "--lang", "zh"});

        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("未写入任何文件"), std::string::npos) << r.err;
        for (const char* english : {"error", "ioctl", "device"})
            EXPECT_EQ(r.err.find(english), std::string::npos) << english << "\n" << r.err;
    }
}

// Faults that once ended in a claim the tool could not know, or in the wrong
// cause. Eight channels: the read before the write is messages 1..72 (its
// 17 rows at 4 + 2i, each read again at 38 + 2i since the write changes them
// all), the write's handshake 73, its identification 74 and Ack 75, rows
// 0..7 and 99..107 are 76..92, and the read-back of row i is 93 + 2i (its Ack
// 94 + 2i).
enum class RadioAfter { Written, Untouched, Either };

struct TruthCase {
    std::string name;
    std::vector<std::string> simOptions;
    std::vector<std::string> toolOptions;
    int status;
    std::vector<std::string> says; // each somewhere in the output
    RadioAfter radio;
};

void PrintTo(const TruthCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteEndsAsTheTruth : public Rv47ctlTransfer,
                            public ::testing::WithParamInterface<TruthCase> {};

TEST_P(WriteEndsAsTheTruth, SaysWhatHappenedAndNothingElse) {
    const auto& c = GetParam();
    const RadioImage::Bytes before = patternMemory(13, 8);
    RadioImage file;
    const RadioImage::Bytes fileBytes = patternMemory(31, 8);
    std::copy(fileBytes.begin(), fileBytes.end(), file.bytes().begin());
    ASSERT_TRUE(writeDataFile(dir / "write.tw", file).ok);
    Simulator sim(dir.path(), before, c.simOptions);
    ASSERT_TRUE(sim.ready());
    std::vector<std::string> args{"write", (dir / "write.tw").string(), "--port",
                                  sim.link().string()};
    args.insert(args.end(), c.toolOptions.begin(), c.toolOptions.end());

    const ToolRun r = run(args);

    EXPECT_EQ(r.status, c.status) << r.err;
    for (const std::string& say : c.says)
        EXPECT_NE((r.out + r.err).find(say), std::string::npos) << say << "\n" << r.out << r.err;
    if (c.status != 0) {
        EXPECT_EQ(r.out.find("completed!"), std::string::npos) << r.out;
    }
    // What the radio holds, whatever was said.
    RadioImage sent = file;
    clone::prepareImageForWrite(sent);
    RadioImage expected;
    std::copy(before.begin(), before.end(), expected.bytes().begin());
    for (int row : clone::writeOrder(8))
        std::copy_n(sent.row(row).begin(), kRowSize, expected.row(row).begin());
    const Bytes after = sim.memory();
    // A backup holds what the radio held, never a byte the line changed.
    for (const BackupEntry& backup : listBackups(dir / "data" / "rv47" / "backups"))
        EXPECT_EQ(readDataFile(backup.path).image, expectedRead(before, 8)) << backup.path;
    if (c.radio == RadioAfter::Written) {
        EXPECT_TRUE(std::equal(after.begin(), after.end(), expected.bytes().begin()));
    } else if (c.radio == RadioAfter::Untouched) {
        EXPECT_EQ(after, Bytes(before.begin(), before.end()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WriteEndsAsTheTruth,
    ::testing::Values(
        TruthCase{"ByteChangedInTheReadBack",
                  {"--fault", "corrupt@95:10"},
                  {},
                  0,
                  {"Writing completed!\n",
                   "Rows read back differently at first and the same as sent when read again: 1."},
                  RadioAfter::Written},
        TruthCase{"ByteChangedTwiceInTheReadBack",
                  {"--fault", "corrupt@95:10", "--fault", "corrupt@97:12"},
                  {},
                  0,
                  {"Writing completed!\n"},
                  RadioAfter::Written},
        // Every row went out; the last one's Ack comes after the retries are spent.
        TruthCase{"LastAckLate",
                  {"--fault", "delay@92:3000"},
                  {"--no-verify"},
                  1,
                  {"the radio may hold a partly written memory", "the write on",
                   "did not complete: the radio did not answer"},
                  RadioAfter::Written},
        TruthCase{"HangUpBeforeTheLastAck",
                  {"--fault", "drop@92", "--fault", "hangup@92"},
                  {},
                  1,
                  {"the radio may hold a partly written memory",
                   "did not complete: the line was hung up or the cable unplugged"},
                  RadioAfter::Written},
        TruthCase{"SilentAtTheFirstRow",
                  {"--fault", "drop@76", "--fault", "drop@77", "--fault", "drop@78", "--fault",
                   "drop@79", "--fault", "drop@80", "--fault", "drop@81", "--fault", "drop@82",
                   "--fault", "drop@83"},
                  {},
                  1,
                  {"the radio may hold a partly written memory", "the radio did not answer"},
                  RadioAfter::Either},
        TruthCase{"SilentInChinese",
                  {"--fault", "drop@76", "--fault", "drop@77", "--fault", "drop@78", "--fault",
                   "drop@79", "--fault", "drop@80", "--fault", "drop@81", "--fault", "drop@82",
                   "--fault", "drop@83"},
                  {"--lang", "zh"},
                  1,
                  {"对讲机内的数据可能只写入了一部分", "对讲机没有应答"},
                  RadioAfter::Either},
        TruthCase{"SilentBeforeTheFirstRow",
                  {"--fault", "drop@74", "--fault", "drop@75", "--fault", "drop@76", "--fault",
                   "drop@77", "--fault", "drop@78", "--fault", "drop@79", "--fault", "drop@80",
                   "--fault", "drop@81"},
                  {},
                  1,
                  {"nothing was written, the radio holds what it held",
                   "did not complete: the radio did not answer; nothing written"},
                  RadioAfter::Untouched},
        // An adapter that re-enumerates: gone for half a second, in the write
        // and in the read before it. The start-over waits for it.
        TruthCase{
            "PortGoneInTheWrite",
            {"--fault", "vanish@79:500"},
            {"--retries", "2"},
            0,
            {"/radio went away: waiting for it to come back (at most 5 s)", "Writing completed!\n"},
            RadioAfter::Written},
        TruthCase{"PortGoneInTheReadBeforeTheWrite",
                  {"--fault", "vanish@10:500"},
                  {"--retries", "1"},
                  0,
                  {"went away: waiting for it to come back (at most 5 s)", "Writing completed!\n"},
                  RadioAfter::Written},
        // Row 1's first reading spoilt: read again, twice alike, it goes
        // into the backup as the radio holds it.
        TruthCase{"ByteChangedInTheReadBeforeTheWrite",
                  {"--fault", "corrupt@6:10"},
                  {},
                  0,
                  {"Writing completed!\n"},
                  RadioAfter::Written},
        // Its reading again spoilt as well: three readings, none alike.
        TruthCase{"ReadingsBeforeTheWriteNeverAgree",
                  {"--fault", "corrupt@6:10", "--fault", "corrupt@40:12"},
                  {},
                  1,
                  {"reading the radio before the write did not complete: line errors: CH. 2 read "
                   "differently each of three times; nothing written"},
                  RadioAfter::Untouched},
        TruthCase{"EchoingCable",
                  {"--echo"},
                  {},
                  1,
                  {"reading the radio before the write did not complete: the cable echoes: every "
                   "answer begins with a copy of what was sent; nothing written"},
                  RadioAfter::Untouched}),
    [](const auto& info) { return info.param.name; });

// ---- The end of a transfer, and the step between the two of a write --------

// Messages of a clean transfer: the handshake, the identification and its
// Ack, then per row a request and its Ack (a read or a read-back) or one
// message (a write), and the end mark.
int readMessages(int channels) {
    return 3 + 2 * static_cast<int>(clone::readOrder(channels).size()) + 1;
}
// The look at the radio before a write reads every row the write changes a
// second time; in these tests the write changes them all.
int lookMessages(int channels) {
    return 3 + 4 * static_cast<int>(clone::readOrder(channels).size()) + 1;
}
int writeMessages(int channels, bool verify) {
    const int rows = static_cast<int>(clone::writeOrder(channels).size());
    return 3 + rows + (verify ? 2 * rows : 0) + 1;
}

struct EndCase {
    std::string name;
    std::vector<std::string> command; // before --port
    int hangUpAfter;                  // the message after which the radio hangs up
    int status;
    std::string says;
    bool radioWritten;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class RadioThatHangsUpAfterAnEndMark : public Rv47ctlTransfer,
                                       public ::testing::WithParamInterface<EndCase> {};

// A transfer whose every message was answered ends as what it was, whatever
// the radio's end does after the end mark; the one after it (the write after
// its look at the radio) cannot happen and says so, not that the look failed.
TEST_P(RadioThatHangsUpAfterAnEndMark, EndsAsTheTransfersThatWereAnswered) {
    const auto& c = GetParam();
    const RadioImage::Bytes before = patternMemory(17, 5);
    RadioImage file;
    const RadioImage::Bytes fileBytes = patternMemory(23, 5);
    std::copy(fileBytes.begin(), fileBytes.end(), file.bytes().begin());
    ASSERT_TRUE(writeDataFile(dir / "write.tw", file).ok);
    Simulator sim(dir.path(), before, {"--hangup-after", std::to_string(c.hangUpAfter)});
    ASSERT_TRUE(sim.ready());
    std::vector<std::string> args = c.command;
    for (std::string& a : args)
        if (a == "FILE")
            a = (dir / "write.tw").string();
        else if (a == "OUT")
            a = (dir / "read.tw").string();
    args.insert(args.end(), {"--port", sim.link().string()});

    const ToolRun r = run(args);

    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.err.find("reading the radio before the write did not complete"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("partly"), std::string::npos) << r.err;
    RadioImage old;
    std::copy(before.begin(), before.end(), old.bytes().begin());
    RadioImage sent = file;
    clone::prepareImageForWrite(sent);
    const RadioImage expected = c.radioWritten ? clone::radioAfterWrite(old, sent, 5) : old;
    EXPECT_EQ(sim.memory(), Bytes(expected.bytes().begin(), expected.bytes().end()));
    if (c.command[0] == "read") {
        EXPECT_EQ(readDataFile(dir / "read.tw").image, expectedRead(before, 5));
    } else {
        // The look at the radio before the write completed: it is kept.
        EXPECT_EQ(listBackups(dir / "data" / "rv47" / "backups").size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EndMarks, RadioThatHangsUpAfterAnEndMark,
    ::testing::Values(
        EndCase{"Read", {"read", "-o", "OUT"}, readMessages(5), 0, "Reading completed!", false},
        EndCase{"Write",
                {"write", "FILE", "--no-verify"},
                lookMessages(5) + writeMessages(5, false),
                0,
                "Writing completed!",
                true},
        EndCase{"VerifiedWrite",
                {"write", "FILE"},
                lookMessages(5) + writeMessages(5, true),
                0,
                "Writing completed!",
                true},
        EndCase{"ReadBeforeItsEndMark",
                {"read", "-o", "OUT"},
                readMessages(5) - 1,
                0,
                "Reading completed!",
                false},
        EndCase{"TheLookBeforeTheWrite",
                {"write", "FILE"},
                lookMessages(5),
                1,
                "did not complete",
                false}),
    [](const auto& info) { return info.param.name; });

// The port is closed after the look at the radio and opened again for the
// write; a radio end that sees the close (an adapter that drops its lines
// when the port closes) is still there for the write.
TEST_F(Rv47ctlTransfer, WriteReachesARadioWhoseEndSawThePortClosedAfterTheLook) {
    const RadioImage::Bytes before = patternMemory(19, 6);
    RadioImage file;
    const RadioImage::Bytes fileBytes = patternMemory(37, 6);
    std::copy(fileBytes.begin(), fileBytes.end(), file.bytes().begin());
    ASSERT_TRUE(writeDataFile(dir / "write.tw", file).ok);
    const fs::path transcript = dir / "transcript.txt";
    Simulator sim(dir.path(), before, {"--release-terminal", "--transcript", transcript.string()});
    ASSERT_TRUE(sim.ready());

    const ToolRun r = run({"write", (dir / "write.tw").string(), "--port", sim.link().string()});

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Writing completed!\n");
    RadioImage old;
    std::copy(before.begin(), before.end(), old.bytes().begin());
    clone::prepareImageForWrite(file);
    const RadioImage expected = clone::radioAfterWrite(old, file, 6);
    EXPECT_EQ(sim.memory(), Bytes(expected.bytes().begin(), expected.bytes().end()));
    const std::string heard = readText(transcript);
    const std::size_t closed = heard.find("-- the port was closed");
    ASSERT_NE(closed, std::string::npos) << heard;
    EXPECT_LT(heard.find(" end: "), closed);
    EXPECT_LT(closed, heard.find(" write "));
}

// A path is opened as given, from the working folder, and named in messages
// as it was typed.
TEST_F(Rv47ctlTransfer, RelativePortPathIsOpenedFromTheWorkingFolder) {
    const RadioImage::Bytes radio = patternMemory(4, 3);
    Simulator sim(dir.path(), radio, {});
    ASSERT_TRUE(sim.ready());
    const std::string up = "../" + dir.path().filename().string() + "/radio";
    for (const std::string& port : {std::string("radio"), std::string("./radio"), up}) {
        SCOPED_TRACE(port);
        const ToolRun r = run({"read", "--port", port, "-o", "read.tw"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readDataFile(dir / "read.tw").image, expectedRead(radio, 3));
        fs::remove(dir / "read.tw");
    }
}

// The folder exists and only the last part is missing. The message must not turn the path into a
// COM name or a /dev path, as the user would not recognise either.
TEST_F(Rv47ctlTransfer, PortErrorNamesThePathAsTyped) {
    fs::create_directory(dir / "cables");
    const ToolRun r = run({"read", "--port", "cables/none", "-o", "read.tw"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cables/none"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("COM"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("/dev/"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "read.tw"));
}

struct VerifyCase {
    std::string name;
    std::vector<std::string> simOptions;
    int status;
    std::string says;
};

void PrintTo(const VerifyCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadVerify : public Rv47ctlTransfer, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(ReadVerify, ComparesTwoReadsRowByRow) {
    const auto& c = GetParam();
    const RadioImage::Bytes radio = patternMemory(9, 12);
    Simulator sim(dir.path(), radio, c.simOptions);
    ASSERT_TRUE(sim.ready());
    const fs::path out = dir / "read.tw";

    const ToolRun r = run({"read", "--verify", "--port", sim.link().string(), "-o", out.string()});

    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE((r.out + r.err).find(c.says), std::string::npos) << r.out << r.err;
    EXPECT_EQ(fs::exists(out), c.status == 0);
    // "Reading completed!" once, and only for a read that gave its file.
    const std::size_t completed = r.out.find("Reading completed!");
    if (c.status == 0) {
        EXPECT_EQ(readDataFile(out).image, expectedRead(radio, 12));
        ASSERT_NE(completed, std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Reading completed!", completed + 1), std::string::npos) << r.out;
    } else {
        EXPECT_EQ(completed, std::string::npos) << r.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Radios, ReadVerify,
    ::testing::Values(VerifyCase{"Steady", {}, 0, "Both reads agree."},
                      // The first read takes 46 messages; 50 asks for row 0 the second time.
                      // A bad byte in a reply is invisible to the protocol; only the
                      // second read shows it.
                      VerifyCase{"BadByteInTheSecondRead",
                                 {"--fault", "corrupt@50:10"},
                                 1,
                                 "the two reads differ in CH. 1; nothing written"},
                      VerifyCase{"BadByteInRowNinetyNine",
                                 {"--fault", "corrupt@28:4"},
                                 1,
                                 "the two reads differ in the settings; nothing written"}),
    [](const auto& info) { return info.param.name; });

// ---- The campaign, end to end -------------------------------------------------

struct CampaignCase {
    std::string name;
    int direction; // 0 read, 1 write
    int channels;
    // Each entry becomes its own --fault option, so one case can put several faults on the same
    // transfer.
    std::vector<std::string> faults;
};

void PrintTo(const CampaignCase& c, std::ostream* os) {
    *os << c.name;
}

class EndToEndCampaign : public Rv47ctlTransfer,
                         public ::testing::WithParamInterface<CampaignCase> {};

// Every run ends exact, or failed cleanly: a read wrote nothing, a write
// sent nothing or said that the radio is partly written.
TEST_P(EndToEndCampaign, EndsExactOrClean) {
    const auto& c = GetParam();
    RadioImage::Bytes radio = patternMemory(13, c.channels);
    // Acks in the rows, where a reply taken a byte early would show one.
    for (int r = 0; r < kRowCount; ++r)
        radio[r * kRowSize + 15] = 0x06;
    std::vector<std::string> simOptions;
    for (const std::string& f : c.faults) {
        simOptions.push_back("--fault");
        simOptions.push_back(f);
    }
    Simulator sim(dir.path(), radio, simOptions);
    ASSERT_TRUE(sim.ready());

    if (c.direction == 0) {
        const fs::path out = dir / "read.tw";
        const ToolRun r = run({"read", "--port", sim.link().string(), "-o", out.string()});
        if (r.status == 0) {
            EXPECT_EQ(readDataFile(out).image, expectedRead(radio, c.channels)) << "corrupted";
        } else {
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_FALSE(fs::exists(out));
        }
        EXPECT_EQ(r.status, 0) << "a single fault is recovered: " << r.err;
        return;
    }
    RadioImage file;
    const RadioImage::Bytes fileBytes = patternMemory(31, c.channels);
    std::copy(fileBytes.begin(), fileBytes.end(), file.bytes().begin());
    ASSERT_TRUE(writeDataFile(dir / "write.tw", file).ok);
    const ToolRun r = run({"write", (dir / "write.tw").string(), "--port", sim.link().string()});
    RadioImage expected;
    std::copy(radio.begin(), radio.end(), expected.bytes().begin());
    RadioImage sent = file;
    clone::prepareImageForWrite(sent);
    for (int row : clone::writeOrder(c.channels))
        std::copy_n(sent.row(row).begin(), kRowSize, expected.row(row).begin());
    const Bytes after = sim.memory();
    const bool right = std::equal(after.begin(), after.end(), expected.bytes().begin());
    if (r.status == 0) {
        EXPECT_TRUE(right) << "corrupted";
    } else {
        EXPECT_FALSE(right) << "failed although the radio holds the file";
        const bool untouched = std::equal(after.begin(), after.end(), radio.begin());
        EXPECT_TRUE(untouched || r.err.find("partly written") != std::string::npos) << r.err;
    }
    EXPECT_EQ(r.status, 0) << "a single fault is recovered: " << r.err;
}

// Messages of a read: 1 handshake, 2 ident, 3 its Ack, then per row a request
// and an Ack (4 and 5 for row 0); of a write: one per row from 4 on.
INSTANTIATE_TEST_SUITE_P(
    Faults, EndToEndCampaign,
    ::testing::Values(CampaignCase{"ReadDroppedRow", 0, 8, {"drop@6"}},
                      CampaignCase{"ReadShortIdent", 0, 8, {"short@2"}},
                      CampaignCase{"ReadNakAfterRow", 0, 8, {"wrong@9:0x15"}},
                      CampaignCase{"ReadLate350Ack", 0, 8, {"delay@5:350"}},
                      CampaignCase{"ReadLate700Row", 0, 1, {"delay@4:700"}},
                      CampaignCase{"ReadLate1500Ack", 0, 1, {"delay@7:1500"}},
                      CampaignCase{"ReadDuplicatedRow", 0, 8, {"dup@8"}},
                      CampaignCase{"ReadDuplicatedHandshakeAck", 0, 8, {"dup@1"}},
                      CampaignCase{"ReadStrayBeforeRow", 0, 8, {"stray@10:3"}},
                      CampaignCase{"ReadGarbageBeforeAck", 0, 8, {"garbage@11:5"}},
                      CampaignCase{"ReadTwoFaults", 0, 8, {"delay@5:400", "dup@12"}},
                      CampaignCase{"WriteDroppedAck", 1, 8, {"drop@5"}},
                      CampaignCase{"WriteNak", 1, 8, {"wrong@7:0x15"}},
                      CampaignCase{"WriteLate350", 1, 8, {"delay@6:350"}},
                      CampaignCase{"WriteLate700IdentAck", 1, 1, {"delay@3:700"}},
                      CampaignCase{"WriteLate1500", 1, 1, {"delay@4:1500"}},
                      CampaignCase{"WriteDuplicatedAck", 1, 8, {"dup@9"}},
                      CampaignCase{"WriteStrayBeforeAck", 1, 8, {"stray@8:3"}},
                      CampaignCase{"WriteGarbageBeforeAck", 1, 8, {"garbage@10:5"}},
                      CampaignCase{"WriteTwoFaults", 1, 8, {"delay@5:400", "garbage@9:4"}}),
    [](const auto& info) { return info.param.name; });

// The four bytes are not a valid data file, and the empty transcript shows that the file is
// checked before anything is sent, even the read that normally precedes a write.
TEST_F(Rv47ctlTransfer, WriteOfAFileThatIsNotADataFileSendsNothing) {
    writeBytes(dir / "bad.tw", {1, 2, 3, 4});
    Simulator sim(dir.path(), patternMemory(2, 5), {"--transcript", (dir / "tr.txt").string()});
    ASSERT_TRUE(sim.ready());
    const ToolRun r = run({"write", (dir / "bad.tw").string(), "--port", sim.link().string()});
    EXPECT_EQ(r.status, 1);
    sim.stop();
    EXPECT_EQ(readText(dir / "tr.txt"), "");
}

} // namespace
} // namespace rv47
