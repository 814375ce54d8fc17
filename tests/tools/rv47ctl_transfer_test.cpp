// rv47ctl read and write against the radio simulator on a pseudo-terminal:
// the bytes that arrive, with and without faults on the line.

#include "link/clone_protocol.h"
#include "model/app_state.h"
#include "model/settings.h"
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

extern char** environ;

namespace rv47 {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::readText;
using test::writeBytes;
using Bytes = std::vector<std::uint8_t>;

// The environment with a private settings folder, so no test touches the
// user's port map.
std::vector<std::string> environment(const fs::path& config) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
            env.emplace_back(*e);
    env.push_back("XDG_CONFIG_HOME=" + config.string());
    return env;
}

pid_t spawn(const std::string& program, const std::vector<std::string>& args,
            posix_spawn_file_actions_t* actions, const fs::path& config) {
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = environment(config);
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

int waitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// The simulator as a child process, its link in a private folder.
class Simulator {
public:
    Simulator(const fs::path& dir, const RadioImage::Bytes& memory,
              std::vector<std::string> options)
        : dir_(dir) {
        writeBytes(dir_ / "radio-in.bin", Bytes(memory.begin(), memory.end()));
        std::vector<std::string> args{"--link",     link().string(),
                                      "--load",     (dir_ / "radio-in.bin").string(),
                                      "--save-raw", memoryFile().string()};
        args.insert(args.end(), options.begin(), options.end());

        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        pid_ = spawn(RV47_RADIO_SIM_PATH, args, &actions, dir_ / "config");
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        // The simulator says "ready" once the link can be opened.
        std::string line;
        char c = 0;
        pollfd p{out[0], POLLIN, 0};
        while (pid_ > 0 && line.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1 &&
               read(out[0], &c, 1) == 1)
            line += c;
        close(out[0]);
        ready_ = line.rfind("ready", 0) == 0;
    }
    ~Simulator() { stop(); }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    bool ready() const { return ready_; }
    fs::path link() const { return dir_ / "radio"; }
    fs::path memoryFile() const { return dir_ / "radio-out.bin"; }

    /// Ends the simulator (it saves its memory then) and returns that memory.
    Bytes memory() {
        stop();
        return readBytes(memoryFile());
    }
    void stop() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        waitExit(pid_);
        pid_ = -1;
    }

private:
    fs::path dir_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A memory in which every row differs from every other; the channel rows
// start with a byte other than 0xFF except where a test says so.
RadioImage::Bytes patternMemory(unsigned seed, int channels) {
    RadioImage::Bytes m;
    for (std::size_t a = 0; a < m.size(); ++a)
        m[a] = static_cast<std::uint8_t>((a * (seed | 1) + a / 16 + seed) % 200);
    m[layout::kChannelCount] = static_cast<std::uint8_t>(channels);
    return m;
}

// A new document as rv47ctl read starts from.
RadioImage newImage() {
    AppState state;
    state.Image.at(layout::kChannelCount) = static_cast<std::uint8_t>(state.GridRows - 1);
    SetImageDefaults(state);
    return state.Image;
}

bool sameRow(const Bytes& a, const RadioImage& image, int row) {
    return a.size() == kImageSize &&
           std::equal(image.row(row).begin(), image.row(row).end(), a.begin() + row * kRowSize);
}

class Rv47ctlTransfer : public ::testing::Test {
protected:
    test::TempDir dir;

    ToolRun run(const std::vector<std::string>& args) const {
        const fs::path outFile = dir / "tool.out";
        const fs::path errFile = dir / "tool.err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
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
    const DataFileContent file = ReadDataFile(out);
    ASSERT_EQ(file.status, DataFileStatus::Ok);
    EXPECT_EQ(file.image, expectedRead(radio, 12));
    EXPECT_EQ(sim.memory(), Bytes(radio.begin(), radio.end())); // a read changes nothing
}

INSTANTIATE_TEST_SUITE_P(Faults, ReadOverTheLine,
                         ::testing::Values(LineCase{"Clean", {}},
                                           LineCase{"AtLineRate", {"--pace"}},
                                           LineCase{"LostIdentReply", {"--fault", "drop@2"}},
                                           LineCase{"LostReadReply", {"--fault", "drop@4"}},
                                           LineCase{"ShortReadReply", {"--fault", "short@6:19"}},
                                           LineCase{"LateReadReply", {"--fault", "delay@8:310"}},
                                           LineCase{"LateAck", {"--fault", "delay@9:310"}},
                                           LineCase{"WrongAck", {"--fault", "wrong@5:0x15"}},
                                           LineCase{"StrayBeforeHandshakeAck", {"--stray", "5"}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Rv47ctlTransfer, ReadOfAHundredFiftyChannelRadioTakesSixteen) {
    const RadioImage::Bytes radio = patternMemory(3, 40);
    Simulator sim(dir.path(), radio, {"--ident-channels", "150"});
    ASSERT_TRUE(sim.ready());
    const fs::path out = dir / "read.tw";
    ASSERT_EQ(run({"read", "--port", sim.link().string(), "-o", out.string()}).status, 0);
    EXPECT_EQ(ReadDataFile(out).image, expectedRead(radio, 16));
}

struct FailCase {
    std::string name;
    std::vector<std::string> simOptions;
    std::vector<std::string> toolOptions;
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
    EXPECT_NE(r.err.find("did not complete"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("completed!"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ReadThatFails,
    ::testing::Values(FailCase{"SilentRadio", {"--silent"}, {}},
                      FailCase{"SilentRadioWithRetry", {"--silent"}, {"--retries", "1"}},
                      FailCase{"HangUpMidway", {"--hangup-after", "20"}, {}},
                      FailCase{"HangUpAndRetry", {"--hangup-after", "20"}, {"--retries", "2"}}),
    [](const auto& info) { return info.param.name; });

// An output that cannot be written is found out before the radio is read
// (it once was found out after the whole transfer).
TEST_F(Rv47ctlTransfer, ReadRefusesAnUnwritableOutputBeforeTheTransfer) {
    const fs::path transcript = dir / "transcript.txt";
    writeBytes(dir / "read-only.tw", {1, 2, 3});
    fs::permissions(dir / "read-only.tw", fs::perms::owner_read);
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
        Simulator sim(dir.path(), patternMemory(5, 8), {"--transcript", transcript.string()});
        ASSERT_TRUE(sim.ready());
        const ToolRun r = run({"read", "--port", sim.link().string(), "-o", c.out.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("completed!"), std::string::npos) << r.out;
        sim.stop();
        EXPECT_EQ(readText(transcript), ""); // the radio heard nothing
    }
    EXPECT_EQ(readBytes(dir / "read-only.tw"), (Bytes{1, 2, 3}));
    EXPECT_EQ(fs::status(dir / "pipe.tw").type(), fs::file_type::fifo);
}

TEST_F(Rv47ctlTransfer, ReadFromAPortWithNoDeviceFailsCleanly) {
    const fs::path out = dir / "read.tw";
    const ToolRun r = run({"read", "--port", "COM77", "-o", out.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(r.err.find("COM77"), std::string::npos) << r.err;
}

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
    ASSERT_TRUE(WriteDataFile(dir / "write.tw", file).ok);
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
    EXPECT_EQ(ReadDataFile(dir / "write.tw").image, file);
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteOverTheLine,
                         ::testing::Values(LineCase{"Clean", {}},
                                           LineCase{"AtLineRate", {"--pace"}},
                                           LineCase{"LostAck", {"--fault", "drop@6"}},
                                           LineCase{"WrongAck", {"--fault", "wrong@8:0x15"}},
                                           LineCase{"LateAck", {"--fault", "delay@5:320"}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(Rv47ctlTransfer, WriteToARadioThatHangsUpFailsWithAnError) {
    RadioImage file = newImage();
    ASSERT_TRUE(WriteDataFile(dir / "write.tw", file).ok);
    Simulator sim(dir.path(), patternMemory(2, 5), {"--hangup-after", "8"});
    ASSERT_TRUE(sim.ready());
    const ToolRun r = run({"write", (dir / "write.tw").string(), "--port", sim.link().string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("did not complete"), std::string::npos) << r.err;
}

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
