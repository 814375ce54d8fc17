// rv47ctl write and read with many radios at once, against one simulator
// process serving a pseudo-terminal per radio: every radio's own outcome,
// its backup, its memory afterwards and its row in the log.

#include "link/clone_protocol.h"
#include "link/write_check.h"
#include "model/app_state.h"
#include "model/settings.h"
#include "persistence/csv_text.h"
#include "persistence/data_file.h"
#include "persistence/fleet_log.h"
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
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Starts one simulator process that plays several radios, lets the command-line tool write or read
// them in one run, and compares its summary, log, backups and files with values worked out here.
// Station owns the simulator: it lays out the memory files, waits until the links are ready and
// ends the process before a memory is read. That fixes the order in a test: build the memories,
// start the station, run the tool, and only then ask for a memory, since the first request ends
// all the radios at once.
extern char** environ;

namespace rv47 {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Starts a program without waiting for it and returns its process id, or -1 when it could not be
// started. The caller keeps ownership of the file actions and has to collect the process with
// waitExit.
pid_t spawn(const std::string& program, const std::vector<std::string>& args,
            posix_spawn_file_actions_t* actions, const fs::path& home) {
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    // Pointers are taken only once argStore is complete, because a later insertion could move the
    // strings and leave them dangling. The environment below follows the same order.
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Private settings and data folders: no test touches the user's port
    // map or backups.
    std::vector<std::string> envStore;
    // Drops the inherited values before adding the private ones, so each name occurs once. The
    // lengths 16 and 14 include the equals sign, so a longer variable name with the same beginning
    // is kept.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0 &&
            std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0)
            envStore.emplace_back(*e);
    envStore.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    envStore.push_back("XDG_DATA_HOME=" + (home / "data").string());
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn returns an error number, not -1, so anything other than 0 is a failure.
    if (posix_spawn(&pid, program.c_str(), actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// Blocks until the process ends. A normal exit gives its own status, a signal gives 128 plus its
// number (SIGTERM, 15, gives 143), and a failed wait gives -1.
int waitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/// One simulator process, radios 1..N, each with its own memory in and out.
class Station {
public:
    // Writes one input file per radio, starts the simulator and returns once it has reported the
    // radios ready or has stopped reporting. A constructor cannot use ASSERT, so failures show
    // only as ready() being false, which a test has to check first.
    Station(const fs::path& dir, const std::vector<RadioImage::Bytes>& memories,
            const std::vector<std::string>& options)
        : dir_(dir), count_(static_cast<int>(memories.size())) {
        for (int n = 1; n <= count_; ++n) {
            const auto& m = memories[static_cast<std::size_t>(n - 1)];
            test::writeBytes(dir_ / ("in" + std::to_string(n) + ".bin"), Bytes(m.begin(), m.end()));
        }
        // The {n} stays in the text for the simulator to replace with the radio's number; link()
        // and memory() build the same names, radio1 and out1.bin for radio 1.
        std::vector<std::string> args{"--radios",   std::to_string(count_),
                                      "--link",     (dir_ / "radio{n}").string(),
                                      "--load",     (dir_ / "in{n}.bin").string(),
                                      "--save-raw", (dir_ / "out{n}.bin").string()};
        args.insert(args.end(), options.begin(), options.end());
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The write end has to become standard output before the child closes both pipe ends.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        pid_ = spawn(RV47_RADIO_SIM_PATH, args, &actions, dir_);
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's copy of the write end closed, a simulator that dies early gives end of
        // file, and the loop below stops at once instead of waiting for the timeout.
        close(out[1]);
        // One "ready" line per radio once its link can be opened.
        std::string text;
        char c = 0;
        pollfd p{out[0], POLLIN, 0};
        // Reads single bytes so that it stops right after the last expected line. The 10 s limit
        // applies to each byte, not to the whole start.
        while (pid_ > 0 && std::count(text.begin(), text.end(), '\n') < count_ &&
               poll(&p, 1, 10000) == 1 && read(out[0], &c, 1) == 1)
            text += c;
        close(out[0]);
        int ready = 0;
        for (std::size_t at = text.find("ready "); at != std::string::npos;
             at = text.find("ready ", at + 1))
            ++ready;
        // Lines alone are not enough: if one of them is an error message, fewer "ready " marks
        // than radios are found and the station does not count as ready.
        ready_ = ready == count_;
    }
    ~Station() { stop(); }
    // A copy would signal and wait for the same process a second time.
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    bool ready() const { return ready_; }
    std::string link(int n) const { return (dir_ / ("radio" + std::to_string(n))).string(); }

    /// Ends the simulator (every radio saves its memory) and returns radio n's memory.
    Bytes memory(int n) {
        // Stopping first makes sure the output files are complete, since stop() waits for the
        // process to end. Later calls for other radios find it stopped and just read their file.
        stop();
        return test::readBytes(dir_ / ("out" + std::to_string(n) + ".bin"));
    }
    void stop() {
        // Makes repeated calls harmless, the destructor's included. It also keeps -1 away from
        // kill, which would take it as every process the user may signal.
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        waitExit(pid_);
        pid_ = -1;
    }

private:
    fs::path dir_;
    int count_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A radio's memory: a new document's values, the document's band and model
// text, and `channels` channels that differ from radio to radio.
RadioImage::Bytes radioMemory(int seed, int channels) {
    // The channel count is set before the defaults, and the channel rows are filled last so that
    // nothing here overwrites them.
    AppState state;
    state.image.settings().set(Setting::ChannelCount, static_cast<std::uint8_t>(channels));
    setImageDefaults(state);
    RadioImage& image = state.image;
    image.identRow().setLowerLimit({0x40, 0x00});
    image.identRow().setUpperLimit({0x48, 0x00});
    for (int k = 0; k < channels; ++k) {
        auto row = image.row(k);
        // Values run from 0 to 0x98. Radio 1's first row starts at 31 and radio 2's at 62, so a
        // row stored in the wrong radio or the wrong place shows up. They are test patterns and
        // need not be valid packed decimal.
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<std::uint8_t>((seed * 31 + k * 7 + static_cast<int>(i)) % 0x99);
    }
    return image.bytes();
}

// The document every radio gets: 16 channels of its own.
RadioImage planImage() {
    RadioImage image;
    image.bytes() = radioMemory(1000, 16);
    // Byte 3 becomes 0x20 for channel 1 up to 0x2F for channel 16, on top of a seed that no
    // simulated radio uses.
    for (int k = 0; k < 16; ++k)
        image.row(k)[3] = static_cast<std::uint8_t>(0x20 + k);
    return image;
}

// The number of the message that starts the write (its handshake), counted
// from the first the radio hears: the read before it (handshake, ident, its
// Ack, a request and an Ack per row, the rows the write changes read once
// more, the end mark), then the write's handshake.
int writeHandshakeMessage(const RadioImage::Bytes& old, const RadioImage& plan, int channels) {
    // Compares the radio's rows before the write with those expected after it, because the rows
    // that will change are read twice and move the count. The plan has to be prepared for writing
    // already, as the callers do.
    RadioImage before;
    before.bytes() = old;
    const RadioImage after = clone::radioAfterWrite(before, plan, channels);
    int changed = 0;
    const std::vector<int> rows = clone::readOrder(channels);
    for (const int r : rows)
        changed +=
            std::equal(before.row(r).begin(), before.row(r).end(), after.row(r).begin()) ? 0 : 1;
    // With 20 rows in the read order and 16 of them changed this is 3 + 40 + 32 + 1 + 1 = 77.
    return 3 + 2 * static_cast<int>(rows.size()) + 2 * changed + 1 + 1;
}

class Rv47ctlFleet : public ::testing::Test {
protected:
    test::TempDir dir;

    // Runs the tool to its end with its settings and data folders inside the test's folder, so the
    // backups it makes disappear with the test. The status stays -1 when the tool could not be
    // started.
    ToolRun run(const std::vector<std::string>& args) const {
        const fs::path outFile = dir / "tool.out";
        const fs::path errFile = dir / "tool.err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // An empty standard input means that a question from the tool gets end of file instead of
        // holding up the test.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        const pid_t pid = spawn(RV47CTL_PATH, args, &actions, dir.path());
        posix_spawn_file_actions_destroy(&actions);
        ToolRun r;
        if (pid > 0)
            r.status = waitExit(pid);
        r.out = test::readText(outFile);
        r.err = test::readText(errFile);
        return r;
    }

    // The fixed name matters: the log is expected to show plan.tw as the document.
    fs::path writeDocument(const RadioImage& image) const {
        const fs::path file = dir / "plan.tw";
        EXPECT_TRUE(writeDataFile(file, image).ok);
        return file;
    }

    /// The log's rows by port, the header checked.
    static std::map<std::string, std::vector<std::string>> logRows(const fs::path& log) {
        const CsvText csv = parseCsvText(test::readText(log));
        std::map<std::string, std::vector<std::string>> rows;
        EXPECT_FALSE(csv.records.empty());
        if (csv.records.empty())
            return rows;
        EXPECT_EQ(csv.records[0].fields, fleetLogHeader());
        // Field 1 is the port. A port logged twice keeps only its last row, so the size of the map
        // counts ports, not log lines. A record too short to have a port throws and fails the
        // test.
        for (std::size_t i = 1; i < csv.records.size(); ++i)
            rows[csv.records[i].fields.at(1)] = csv.records[i].fields;
        return rows;
    }
};

// Every row of the read before the write is the radio's own.
void expectBackupHolds(const std::string& backup, const RadioImage::Bytes& old, int channels) {
    const DataFileContent file = readDataFile(backup);
    // ASSERT leaves only this function; the calling test goes on with its other checks.
    ASSERT_EQ(file.status, DataFileStatus::Ok) << backup;
    // Only the rows a read of this many channels fetches are compared; the others are not part of
    // the promise.
    for (const int r : clone::readOrder(channels))
        EXPECT_TRUE(std::equal(file.image.row(r).begin(), file.image.row(r).end(),
                               old.begin() + r * kRowSize))
            << backup << " row " << r;
}

TEST_F(Rv47ctlFleet, TwentyRadiosThreeFaultyEachEndsWithItsTrueOutcome) {
    constexpr int kRadios = 20;
    constexpr int kHangsUp = 5, kMisstores = 9, kSilent = 14;
    std::vector<RadioImage::Bytes> memories;
    for (int n = 1; n <= kRadios; ++n)
        memories.push_back(radioMemory(n, 16));
    RadioImage plan = planImage();
    const fs::path document = writeDocument(plan);
    // The file was saved before this step, so the tool gets the unprepared document. The prepared
    // plan is needed for the message numbers, the expected memories and the checksum in the log.
    clone::prepareImageForWrite(plan);
    // The write's row 2 and row 12 go out as these messages of the radio's.
    const int misstoreAt = writeHandshakeMessage(memories[kMisstores - 1], plan, 16) + 3 + 2;
    // Message handshake + 3 carries row 0, so adding 12 reaches row 12. Each number is computed
    // from that radio's own memory, since the count depends on how many of its rows change.
    const int hangUpAt = writeHandshakeMessage(memories[kHangsUp - 1], plan, 16) + 3 + 12;
    // Options after a --radio apply to that radio: 5 hangs up during its write, 9 stores one row
    // wrongly and 14 never answers.
    Station station(dir.path(), memories,
                    {"--radio", std::to_string(kHangsUp), "--hangup-after",
                     std::to_string(hangUpAt), "--radio", std::to_string(kMisstores), "--fault",
                     "misstore@" + std::to_string(misstoreAt), "--radio", std::to_string(kSilent),
                     "--silent"});
    ASSERT_TRUE(station.ready());
    const fs::path log = dir / "fleet.csv";

    std::vector<std::string> args{"write", document.string(), "--log", log.string()};
    for (int n = 1; n <= kRadios; ++n)
        args.insert(args.end(), {"--port", station.link(n)});
    const ToolRun r = run(args);

    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("17 of 20 radios written and verified."), std::string::npos) << r.out;
    const auto rows = logRows(log);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRadios)) << test::readText(log);
    // Radios not listed here have to end as verified, which leaves 20 - 3 = 17 for the summary.
    const std::map<int, std::string> faulty = {
        {kHangsUp, "partly-written"}, {kMisstores, "verify-failed"}, {kSilent, "not-written"}};
    for (int n = 1; n <= kRadios; ++n) {
        SCOPED_TRACE("radio " + std::to_string(n));
        const auto& old = memories[static_cast<std::size_t>(n - 1)];
        const auto row = rows.find(station.link(n));
        ASSERT_NE(row, rows.end());
        const std::vector<std::string>& f = row->second;
        const auto fault = faulty.find(n);
        const std::string outcome = fault == faulty.end() ? "verified" : fault->second;
        // The fields are read by position: 0 time, 1 port, 3 model text, 4 channel count, 5
        // document, 6 checksum, 7 outcome, 8 wrong rows, 9 backup.
        EXPECT_EQ(f.at(7), outcome);
        EXPECT_EQ(f.at(0).size(), std::string("2027-01-03T05:10:22+0000").size()) << f.at(0);
        EXPECT_EQ(f.at(2), ""); // a pseudo-terminal has no adapter
        EXPECT_GT(std::stod(f.at(10)), 0.0);
        EXPECT_EQ(f.at(5), "plan.tw");
        EXPECT_EQ(f.at(6), imageChecksum(plan));
        // The summary names the port with its outcome.
        const auto line = r.out.find(station.link(n) + "  ");
        ASSERT_NE(line, std::string::npos) << r.out;
        // The two spaces after the port in the search keep radio1 from matching radio10 to
        // radio19. The text is cut at the line's end so that another radio's outcome cannot
        // satisfy the check.
        const std::string summary = r.out.substr(line, r.out.find('\n', line) - line);
        const char* shown = outcome == "verified"         ? "Written and verified"
                            : outcome == "partly-written" ? "Partly written"
                            : outcome == "verify-failed"  ? "Verify failed"
                                                          : "Nothing written";
        EXPECT_NE(summary.find(shown), std::string::npos) << summary;
        if (n == kSilent) {
            EXPECT_EQ(f.at(3), ""); // no model text: nothing was heard
            EXPECT_EQ(f.at(9), ""); // no backup: nothing was read
            // Asking for a memory ends the whole station. That is possible inside the loop because
            // the tool has already finished with every radio.
            EXPECT_EQ(station.memory(n), Bytes(old.begin(), old.end()));
            continue;
        }
        EXPECT_EQ(f.at(3), "QP-V47");
        EXPECT_EQ(f.at(4), "16");
        expectBackupHolds(f.at(9), old, 16);
        RadioImage oldImage;
        oldImage.bytes() = old;
        // The expected memory starts from the radio's own old contents, so rows the write leaves
        // alone are checked as well.
        const RadioImage expected = clone::radioAfterWrite(oldImage, plan, 16);
        if (n == kMisstores) {
            // The rows the log names are exactly those the radio holds wrongly
            // (row 2 when no message was repeated).
            const Bytes memory = station.memory(n);
            // Builds the list in the log's form, row numbers in rising order with one space
            // between them: rows 2 and 3 would give "2 3".
            std::string wrong;
            for (int r = 0; r < kRowCount; ++r)
                if (!std::equal(expected.row(r).begin(), expected.row(r).end(),
                                memory.begin() + r * kRowSize))
                    wrong += (wrong.empty() ? "" : " ") + std::to_string(r);
            // Without this check, a fault that never took effect would let two empty lists agree.
            EXPECT_FALSE(wrong.empty());
            EXPECT_EQ(f.at(8), wrong);
        } else {
            EXPECT_EQ(f.at(8), "");
        }
        if (fault == faulty.end()) {
            // The radio that hung up is left out here, as its memory is a mix of old and new rows.
            EXPECT_EQ(station.memory(n), Bytes(expected.bytes().begin(), expected.bytes().end()));
        }
    }
}

TEST_F(Rv47ctlFleet, ARadioOfAnotherModelOrBandIsRefusedBeforeItsWrite) {
    RadioImage::Bytes otherBand = radioMemory(2, 16);
    RadioImage::Bytes otherModel = radioMemory(3, 16);
    {
        RadioImage i;
        i.bytes() = otherBand;
        // Packed decimal in tenths of a MHz: 13 60 is 136.0 and 17 40 is 174.0, the band the
        // refusal has to name.
        i.identRow().setLowerLimit({0x13, 0x60});
        i.identRow().setUpperLimit({0x17, 0x40});
        otherBand = i.bytes();
        // Assigning all the bytes discards the band set above, so the third radio differs from the
        // document's identity in its model text alone.
        i.bytes() = otherModel;
        i.identRow().setModelText("QP-V48");
        otherModel = i.bytes();
    }
    Station station(dir.path(), {radioMemory(1, 16), otherBand, otherModel}, {});
    ASSERT_TRUE(station.ready());
    const fs::path document = writeDocument(planImage());
    const fs::path ports = dir / "ports.txt";
    // The comment line and the empty line must not count as ports; the summary below speaks of 3
    // radios.
    const std::string list = "# the bench\n" + station.link(1) + "\n\n" + station.link(2) + "\n" +
                             station.link(3) + "\n";
    test::writeBytes(ports, Bytes(list.begin(), list.end()));

    const ToolRun r = run({"write", document.string(), "--ports-from", ports.string()});

    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("1 of 3 radios written and verified."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(station.link(2) +
                         ": The radio's band is 136 - 174 MHz, the document's 400 "
                         "- 480 MHz: nothing written."),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(station.link(3) + ": The radio's model text is \"QP-V48\", the "
                                           "document's \"QP-V47\": nothing written."),
              std::string::npos)
        << r.out;
    // Both refused radios have to keep every byte, not just their channel rows.
    EXPECT_EQ(station.memory(2), Bytes(otherBand.begin(), otherBand.end()));
    EXPECT_EQ(station.memory(3), Bytes(otherModel.begin(), otherModel.end()));
}

TEST_F(Rv47ctlFleet, ARadioUnpluggedAndPluggedBackIsWrittenOnItsRetry) {
    const std::vector<RadioImage::Bytes> memories = {radioMemory(6, 16), radioMemory(7, 16)};
    RadioImage plan = planImage();
    const fs::path document = writeDocument(plan);
    clone::prepareImageForWrite(plan);
    // Radio 1's adapter goes away for 0.8 s after row 12 of the write.
    const int at = writeHandshakeMessage(memories[0], plan, 16) + 3 + 12;
    // The number after the colon is the absence in milliseconds. The fault strikes in the middle
    // of the write, when the radio already holds some new rows.
    Station station(dir.path(), memories,
                    {"--radio", "1", "--fault", "vanish@" + std::to_string(at) + ":800"});
    ASSERT_TRUE(station.ready());
    const fs::path log = dir / "fleet.csv";

    const ToolRun r = run({"write", document.string(), "--port", station.link(1), "--port",
                           station.link(2), "--retries", "1", "--log", log.string()});

    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("2 of 2 radios written and verified."), std::string::npos) << r.out;
    const auto rows = logRows(log);
    ASSERT_EQ(rows.size(), 2u);
    // The map holds one row per port, so this checks the final outcome after the retry and not the
    // broken first attempt.
    for (const auto& [port, fields] : rows)
        EXPECT_EQ(fields.at(7), "verified") << port;
}

TEST_F(Rv47ctlFleet, ReadOfSeveralRadiosGivesAFileEach) {
    // The channel counts differ, 16 and 10, so that one radio's count used for the other would
    // show.
    const std::vector<RadioImage::Bytes> memories = {radioMemory(4, 16), radioMemory(5, 10)};
    Station station(dir.path(), memories, {});
    ASSERT_TRUE(station.ready());
    // The test does not create this folder; the tool has to. Each file in it is named after the
    // last part of the radio's port.
    const fs::path out = dir / "radios";

    const ToolRun r =
        run({"read", "--port", station.link(1), "--port", station.link(2), "-o", out.string()});

    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("2 of 2 radios read."), std::string::npos) << r.out;
    for (int n = 1; n <= 2; ++n) {
        const DataFileContent file = readDataFile(out / ("radio" + std::to_string(n) + ".tw"));
        ASSERT_EQ(file.status, DataFileStatus::Ok);
        const auto& m = memories[static_cast<std::size_t>(n - 1)];
        for (const int row : clone::readOrder(n == 1 ? 16 : 10))
            EXPECT_TRUE(std::equal(file.image.row(row).begin(), file.image.row(row).end(),
                                   m.begin() + row * kRowSize))
                << "radio " << n << " row " << row;
    }
}

// The name only labels a failure; the message is a part of what the tool has to print on standard
// error.
struct UsageCase {
    std::string name;
    std::vector<std::string> args;
    std::string message;
};

TEST_F(Rv47ctlFleet, ArgumentsThatDoNotMakeARunAreRefusedBeforeAnyRadio) {
    const fs::path document = writeDocument(planImage());
    const fs::path a = dir / "a", b = dir / "b";
    // Empty ordinary files stand in for ports, as each of these runs has to be refused before a
    // port is used. The first also serves as a port list that names nothing.
    test::writeBytes(a, {});
    test::writeBytes(b, {});
    // A named pipe exists and has write permission, yet cannot serve as a log. Opening one for
    // writing normally blocks until a reader comes, so the tool has to refuse it and not hang.
    const fs::path fifo = dir / "log.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<UsageCase> cases = {
        {"diff",
         {"write", document, "--port", a, "--port", b, "--diff"},
         "--diff takes one --port"},
        {"scan", {"write", document, "--port", a, "--port", b, "--scan"}, "--scan takes one"},
        {"twice", {"write", document, "--port", a, "--port", a}, "is named twice"},
        {"log",
         {"write", document, "--port", a, "--port", b, "--log", fifo},
         "--log: cannot write"},
        {"empty list", {"write", document, "--ports-from", a}, "--ports-from names no port"},
        {"no folder", {"read", "--port", a, "--port", b}, "-o FOLDER is missing"},
    };
    for (const UsageCase& c : cases) {
        const ToolRun r = run(c.args);
        // Status 2 separates a refused command line from status 1, which the tests above expect
        // when a radio was not written.
        EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }
}

} // namespace
} // namespace rv47
