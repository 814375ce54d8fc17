// transfer_bench: a 99-channel read and a 99-channel write against the radio
// simulator pacing at the true line rate (9600 bit/s, 8N2: 11 bits a byte),
// over the program's own serial line and transfer machine. Prints the time a
// transfer takes, the line time of the bytes it moved, and their ratio.
//
//   transfer_bench [--runs N] [--sim PATH]

#include "link/clone_protocol.h"
#include "link/clone_transfer.h"
#include "link/port_list_qt.h"
#include "link/serial_line.h"
#include "model/app_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace rv47;

constexpr double kSecondsPerByte = 11.0 / 9600.0;
constexpr int kBenchPort = 201;

class BenchUser : public TransferUser {
public:
    explicit BenchUser(QEventLoop& loop) : loop_(loop) {}
    qint64 completedAtNs = -1;
    const QElapsedTimer* clock = nullptr;

    void setTitle(const std::string&) override {}
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
    void setPercentText(const std::string&) override {}
    void setPortPanel(const std::string&) override {}
    void showPortError(const TransferMessage& m) override {
        std::fprintf(stderr, "port error: %s\n", m.text.c_str());
    }
    RetryAnswer askRetry(const TransferMessage&) override { return RetryAnswer::Cancel; }
    void showCompleted(const TransferMessage&) override { completedAtNs = clock->nsecsElapsed(); }
    void showPartlyWritten(const TransferMessage&) override {}
    void readApplied() override {}
    void closeWindow() override { loop_.quit(); }

private:
    QEventLoop& loop_;
};

class NoPorts : public PortList {
public:
    std::vector<std::string> ListComPorts() override { return {std::string()}; }
};

struct Figures {
    double elapsed = 0;  // s, from the start of the transfer to its completion
    double lineTime = 0; // s, the bytes moved at 11 bits a byte
    std::uint64_t bytes = 0;
    int retries = 0;
    bool ok = false;
};

Figures runOnce(AppState& state) {
    QEventLoop loop;
    QtSerialLine line;
    QtTransferTimer tmrSend;
    QtTransferTimer tmrOvertime;
    NoPorts ports;
    BenchUser user(loop);
    QElapsedTimer clock;
    user.clock = &clock;
    state.PortNumber = kBenchPort;

    CloneTransfer transfer(state, line, tmrSend, tmrOvertime, ports, user);
    clock.start();
    transfer.start();
    if (transfer.outcome() == CloneTransfer::Outcome::Running)
        loop.exec();

    Figures f;
    f.ok = transfer.outcome() == CloneTransfer::Outcome::Completed && user.completedAtNs > 0;
    f.elapsed = static_cast<double>(user.completedAtNs) / 1e9;
    f.bytes = line.bytesSent() + line.bytesReceived();
    f.lineTime = static_cast<double>(f.bytes) * kSecondsPerByte;
    f.retries = transfer.state().RetryCount;
    return f;
}

void print(const char* what, int run, const Figures& f) {
    std::printf("%-6s run %d: %s elapsed %.4f s, line time %.4f s (%llu bytes), ratio %.4f%s\n",
                what, run, f.ok ? "" : "FAILED", f.elapsed, f.lineTime,
                static_cast<unsigned long long>(f.bytes), f.elapsed / f.lineTime,
                f.retries ? " (with retries)" : "");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 3;
    QString simPath = QStringLiteral(RV47_RADIO_SIM_PATH);
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--sim"))
            simPath = args[++i];
    }

    QTemporaryDir dir;
    // Keep the bench's port map out of the user's preference file.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    const QString link = dir.filePath(QStringLiteral("radio"));
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The simulated radio stays awake, as a real one does, so the figures
    // show the program's own delays rather than the simulator's wake-ups.
    sim.start(simPath,
              {QStringLiteral("--link"), link, QStringLiteral("--pace"),
               QStringLiteral("--busy-wait"), QStringLiteral("--channels"), QStringLiteral("99")});
    if (!sim.waitForStarted(10000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(simPath));
        return 1;
    }
    while (!sim.canReadLine() && sim.waitForReadyRead(10000)) {
    }
    if (!sim.readLine().startsWith("ready")) {
        std::fprintf(stderr, "the simulator did not get ready\n");
        return 1;
    }
    mapPort(kBenchPort, link, false);

    std::printf("99-channel transfers against the simulator at 9600 bit/s 8N2 "
                "(%.3f ms a byte)\n",
                kSecondsPerByte * 1000);
    AppState state;
    std::vector<double> readRatios;
    std::vector<double> writeRatios;
    bool ok = true;
    for (int run = 1; run <= runs; ++run) {
        state.TransferDirection = 0;
        const Figures r = runOnce(state);
        print("read", run, r);
        readRatios.push_back(r.elapsed / r.lineTime);
        ok = ok && r.ok;

        state.TransferDirection = 1;
        state.GridRows = 100;
        clone::prepareImageForWrite(state.Image);
        const Figures w = runOnce(state);
        print("write", run, w);
        writeRatios.push_back(w.elapsed / w.lineTime);
        ok = ok && w.ok;
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("ratio, median (best): read %.4f (%.4f), write %.4f (%.4f)\n", median(readRatios),
                *std::min_element(readRatios.begin(), readRatios.end()), median(writeRatios),
                *std::min_element(writeRatios.begin(), writeRatios.end()));

    sim.terminate();
    sim.waitForFinished(10000);
    return ok ? 0 : 1;
}
