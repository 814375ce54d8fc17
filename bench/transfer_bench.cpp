// transfer_bench: 99-channel reads and writes against the radio simulator
// pacing at the true line rate (9600 bit/s, 8N2: 11 bits a byte), over the
// program's own serial line and transfer machine, alternated in the same run
// with a minimal blocking host (plain read/write on the descriptor). Prints
// each transfer's time against the line time of the bytes it moved and
// against the minimal host, with their spread, the processor time and
// context switches of both, and what a read with one late Ack costs.
//
//   transfer_bench [--runs N] [--late-runs N] [--sim PATH]

#include "reference_host.h"

#include "link/clone_protocol.h"
#include "link/clone_transfer.h"
#include "link/port_list_qt.h"
#include "link/serial_line_qt.h"
#include "model/app_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace rv47;

// A byte comes to about 1.146 ms, so a row of a read, 26 bytes with its request, reply and both
// Acks, cannot take less than about 29.8 ms.
constexpr double kSecondsPerByte = 11.0 / 9600.0;
// main maps this number to the simulator's link and runOurs puts it in the state; the two must
// agree or the program's line opens something else.
constexpr int kBenchPort = 201;

// Takes the place of the window. It records when the transfer completed and ends the event loop
// when the machine asks to close; the progress calls do nothing.
class BenchUser : public TransferUser {
public:
    explicit BenchUser(QEventLoop& loop) : loop_(loop) {}
    // Stays -1 unless showCompleted runs, which is how runOurs tells a cancelled transfer.
    qint64 completedAtNs = -1;
    // Must be set before the transfer starts, because showCompleted reads it without a check.
    const QElapsedTimer* clock = nullptr;

    void setTitle(const std::string&) override {}
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
    void setPercentText(const std::string&) override {}
    void setPortPanel(const std::string&) override {}
    void showPortError(const TransferMessage& m) override {
        std::fprintf(stderr, "port error: %s\n", m.text.c_str());
    }
    // Set after construction, since the transfer's own constructor needs this user first.
    CloneTransfer* transfer = nullptr;
    // Cancelling ends a run whose retries are spent, rather than starting it again from the
    // handshake and mixing two attempts in one figure.
    void askRetry(const TransferMessage&) override { cancelSoon(); }
    // The machine calls this after draining and closing the line, but before the timer tick that
    // closes the window, so that tick is not in the elapsed time.
    void showCompleted(const TransferMessage&) override { completedAtNs = clock->nsecsElapsed(); }
    void showPartlyWritten(const TransferMessage&) override {}
    void readApplied() override {}
    void closeWindow() override { loop_.quit(); }

private:
    // The answer comes from the event loop, after the handler that asked.
    void cancelSoon() {
        // With loop_ as the context object, a shot still pending when runOurs returns is dropped
        // along with the loop.
        QTimer::singleShot(0, &loop_, [this] { transfer->answerRetry(RetryAnswer::Cancel); });
    }
    QEventLoop& loop_;
};

// One empty entry makes scanNextPort give up at once, so a failed handshake leads to the retry
// question instead of a scan of the machine's real ports.
class NoPorts : public PortList {
public:
    std::vector<std::string> listPorts() override { return {std::string()}; }
};

// Filled for both hosts, except that retries stays 0 for the minimal one.
struct Figures {
    double elapsed = 0;  // s, from the start of the transfer to its completion
    double lineTime = 0; // s, the bytes moved at 11 bits a byte
    double cpu = 0;      // s of processor time, user and system
    long switches = 0;   // context switches, voluntary and not
    std::uint64_t bytes = 0;
    int retries = 0;
    bool ok = false;
};

// Processor time and context switches of this process around a transfer.
class Usage {
public:
    Usage() { getrusage(RUSAGE_SELF, &start_); }
    // Subtracts the snapshot taken at construction, so the object must be created just before the
    // work it measures. RUSAGE_SELF covers this process alone; the simulator is a separate process
    // and is not counted.
    void into(Figures& f) const {
        rusage end{};
        getrusage(RUSAGE_SELF, &end);
        auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
        f.cpu = seconds(end.ru_utime) - seconds(start_.ru_utime) + seconds(end.ru_stime) -
                seconds(start_.ru_stime);
        f.switches = end.ru_nvcsw - start_.ru_nvcsw + end.ru_nivcsw - start_.ru_nivcsw;
    }

private:
    rusage start_{};
};

// Runs one transfer to its end in a local event loop. A completed read leaves the radio's rows in
// state.image, which main then uses for the write.
Figures runOurs(AppState& state, clone::Direction direction) {
    QEventLoop loop;
    QtSerialLine line;
    QtTransferTimer sendTimer;
    QtTransferTimer waitTimer;
    QtTransferTimer quietLimitTimer;
    NoPorts ports;
    BenchUser user(loop);
    QElapsedTimer clock;
    user.clock = &clock;
    state.portNumber = kBenchPort;

    // Declared last so that it is destroyed first: its destructor stops the timers, closes the
    // line and clears their handlers, and all of those must still exist.
    CloneTransfer transfer(state, direction, line, {sendTimer, waitTimer, quietLimitTimer}, ports,
                           user);
    user.transfer = &transfer;
    const Usage usage;
    clock.start();
    transfer.start();
    // start() only schedules the first message; timers and replies do the rest. The test matters
    // because a quit() that came before exec() has no effect, and the loop would then never end.
    if (transfer.outcome() == CloneTransfer::Outcome::Running)
        loop.exec();

    Figures f;
    usage.into(f);
    f.ok = transfer.outcome() == CloneTransfer::Outcome::Completed && user.completedAtNs > 0;
    f.elapsed = static_cast<double>(user.completedAtNs) / 1e9;
    // Host and radio take turns on the line, so the bytes of both directions add up to one line
    // time. A clean 99-channel read moves 28 bytes around its rows and 108 x 26 for them, 2836 in
    // all, or about 3.25 s.
    f.bytes = line.bytesSent() + line.bytesReceived();
    f.lineTime = static_cast<double>(f.bytes) * kSecondsPerByte;
    f.retries = transfer.state().retries;
    return f;
}

// Opens the link by its path, without the port map, and takes the elapsed time the minimal host
// measured itself. The direction is 0 for a read and 1 for a write, the values of
// clone::Direction.
Figures runReference(const QString& link, int direction, AppState& state) {
    const Usage usage;
    const bench::ReferenceRun r =
        bench::referenceTransfer(link.toStdString(), direction, state.image, state.channelCount());
    Figures f;
    usage.into(f);
    f.ok = r.ok;
    if (!r.ok)
        std::fprintf(stderr, "minimal host: %s\n", r.error.c_str());
    f.elapsed = r.elapsed;
    f.bytes = r.bytes;
    f.lineTime = static_cast<double>(f.bytes) * kSecondsPerByte;
    return f;
}

// A ratio of 1 means no time was lost between messages; 3.40 s against a line time of 3.25 s
// prints as 1.0462.
void print(const char* what, int run, const Figures& f) {
    std::printf("%-14s run %d: %selapsed %.4f s, line time %.4f s (%llu bytes), ratio %.4f, "
                "cpu %.3f s, %ld switches%s\n",
                what, run, f.ok ? "" : "FAILED ", f.elapsed, f.lineTime,
                static_cast<unsigned long long>(f.bytes), f.elapsed / f.lineTime, f.cpu, f.switches,
                f.retries ? " (with retries)" : "");
}

struct Spread {
    double median = 0, low = 0, high = 0;
};

// Takes a copy because it sorts. An even count averages the middle two: {4, 1, 3, 2} gives median
// 2.5, low 1, high 4. An empty list gives zeros, and must return before front() and back() are
// used.
Spread spreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty())
        return {};
    const std::size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

void printSpread(const char* what, const std::vector<double>& v, int digits = 4) {
    const Spread s = spreadOf(v);
    std::printf("  %-34s median %.*f  (min %.*f, max %.*f, %zu runs)\n", what, digits, s.median,
                digits, s.low, digits, s.high, v.size());
}

/// The simulator on a pseudo-terminal at `link`, with extra options.
class Simulator {
public:
    // Blocks until the simulator prints its first line. A failed start, silence or a line that
    // does not begin with "ready" leaves ready() false, which callers must check.
    Simulator(const QString& program, const QString& link, const QStringList& extra) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The simulated radio stays awake, as a real one does, so the figures
        // show the hosts' own delays rather than the simulator's wake-ups.
        QStringList args{QStringLiteral("--link"), link, QStringLiteral("--busy-wait"),
                         QStringLiteral("--channels"), QStringLiteral("99")};
        process_.start(program, args + extra);
        if (!process_.waitForStarted(10000))
            return;
        // Output may arrive in pieces, so this waits for a whole line. Each wait has its own 10 s,
        // and the loop also ends when the process exits.
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
        }
        ready_ = process_.readLine().startsWith("ready");
    }
    // Waits for the exit because the next simulator is given the same link.
    ~Simulator() {
        process_.terminate();
        process_.waitForFinished(10000);
    }
    bool ready() const { return ready_; }

private:
    QProcess process_;
    bool ready_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 5;
    int lateRuns = 3;
    QString simPath = QStringLiteral(RV47_RADIO_SIM_PATH);
    const QStringList args = app.arguments();
    // An option needs a value after it, so one in last place is ignored. Text that is no number
    // converts to 0, which becomes 1 run or 0 late runs.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--late-runs"))
            lateRuns = std::max(0, args[++i].toInt());
        else if (args[i] == QLatin1String("--sim"))
            simPath = args[++i];
    }

    QTemporaryDir dir;
    // Keep the bench's port map out of the user's preference file.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    const QString link = dir.filePath(QStringLiteral("radio"));
    mapPort(kBenchPort, link, false);

    std::printf("99-channel transfers against the simulator at 9600 bit/s 8N2 "
                "(%.3f ms a byte), the program alternated with a minimal blocking host\n",
                kSecondsPerByte * 1000);
    bool ok = true;
    std::vector<double> oursRead, oursWrite, refRead, refWrite, vsRefRead, vsRefWrite;
    std::vector<double> cpuOursRead, cpuRefRead, switchesOursRead, switchesRefRead;
    {
        // One simulator serves all these runs; the enclosing block ends it before the late-Ack
        // runs start theirs on the same link.
        Simulator sim(simPath, link, {});
        if (!sim.ready()) {
            std::fprintf(stderr, "the simulator did not get ready\n");
            return 1;
        }
        AppState state;
        for (int run = 1; run <= runs; ++run) {
            // Who goes first changes from run to run.
            const bool oursFirst = run % 2 == 1;
            Figures mine[2];
            Figures ref[2];
            // The read comes first because the write sends back the image it loaded.
            for (int direction : {0, 1}) {
                if (direction == 1) {
                    // 99 channels plus one, the same value a completed 99-channel read sets.
                    state.gridRows = 100;
                    // The transfer sends the image as it stands, so these two bytes must be set
                    // here, before the copy for the minimal host is taken.
                    clone::prepareImageForWrite(state.image);
                }
                // Copied before either host runs, so both start from the same image whichever goes
                // first.
                AppState refState = state;
                if (oursFirst) {
                    mine[direction] = runOurs(state, direction == 1 ? clone::Direction::Write
                                                                    : clone::Direction::Read);
                    ref[direction] = runReference(link, direction, refState);
                } else {
                    ref[direction] = runReference(link, direction, refState);
                    mine[direction] = runOurs(state, direction == 1 ? clone::Direction::Write
                                                                    : clone::Direction::Read);
                }
                const char* name = direction ? "write" : "read";
                print((std::string(name) + " (program)").c_str(), run, mine[direction]);
                print((std::string(name) + " (minimal)").c_str(), run, ref[direction]);
                ok = ok && mine[direction].ok && ref[direction].ok;
            }
            oursRead.push_back(mine[0].elapsed / mine[0].lineTime);
            oursWrite.push_back(mine[1].elapsed / mine[1].lineTime);
            refRead.push_back(ref[0].elapsed / ref[0].lineTime);
            refWrite.push_back(ref[1].elapsed / ref[1].lineTime);
            // Each ratio pairs two transfers of the same run, so a slow spell of the machine tends
            // to weigh on both.
            vsRefRead.push_back(mine[0].elapsed / ref[0].elapsed);
            vsRefWrite.push_back(mine[1].elapsed / ref[1].elapsed);
            cpuOursRead.push_back(mine[0].cpu);
            cpuRefRead.push_back(ref[0].cpu);
            switchesOursRead.push_back(static_cast<double>(mine[0].switches));
            switchesRefRead.push_back(static_cast<double>(ref[0].switches));
        }
    }
    std::printf("ratios:\n");
    printSpread("read, program / line time", oursRead);
    printSpread("read, minimal / line time", refRead);
    printSpread("read, program / minimal host", vsRefRead);
    printSpread("write, program / line time", oursWrite);
    printSpread("write, minimal / line time", refWrite);
    printSpread("write, program / minimal host", vsRefWrite);
    printSpread("read cpu s, program", cpuOursRead, 3);
    printSpread("read cpu s, minimal host", cpuRefRead, 3);
    printSpread("read context switches, program", switchesOursRead, 0);
    printSpread("read context switches, minimal", switchesRefRead, 0);

    // The radio answers the host's Ack after row 0 (message 5) 400 ms late.
    std::vector<double> lateCost;
    for (int run = 1; run <= lateRuns; ++run) {
        // Message 5 follows the handshake, the identification request, its Ack and the request for
        // row 0. A new process for each run brings the fault in again.
        Simulator sim(simPath, link, {QStringLiteral("--fault"), QStringLiteral("delay@5:400")});
        if (!sim.ready()) {
            ok = false;
            break;
        }
        AppState state;
        const Figures f = runOurs(state, clone::Direction::Read);
        print("read, late Ack", run, f);
        ok = ok && f.ok;
        // The time a clean read would need for this run's bytes. With a median ratio of 1.05, a
        // line time of 3.25 s and 3.85 s elapsed, clean is 3.4125 s and the cost 437.5 ms.
        const double clean = spreadOf(oursRead).median * f.lineTime;
        lateCost.push_back((f.elapsed - clean) * 1000);
    }
    // Without late runs there is nothing to summarise, and spreadOf would show zeros as if
    // measured.
    if (!lateCost.empty()) {
        printSpread("one late Ack, ms beyond a clean read", lateCost, 1);
        std::printf("  (the radio itself is 400 ms late; a time-out is %d ms, the quiet waits "
                    "%d ms before a retry and %d ms after a repeat's reply)\n",
                    CloneTransfer::kReplyTimeoutMs, CloneTransfer::kQuietBeforeRetryMs,
                    CloneTransfer::kQuietAfterRetryMs);
    }
    return ok ? 0 : 1;
}
