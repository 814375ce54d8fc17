// safe_write_bench: what safe writing adds to a 99-channel write against the
// radio simulator at the true line rate (9600 bit/s, 8N2), over the
// program's own serial line and transfer machine:
//
//   the read of the radio before the write   (a read into an image of its own)
//   its rows the write changes, read again    (ten changed rows against none)
//   the backup of what it held               (a data file through the safe write)
//   the comparison by meaning                (diffImages)
//   the read-back of the rows written        (a verified write against a plain one)
//
// Prints each part's time, their sum, and the ratio of the whole safe write
// to the plain write.
//
//   safe_write_bench [--runs N] [--sim PATH]

#include "link/clone_protocol.h"
#include "link/clone_transfer.h"
#include "link/port_list_qt.h"
#include "link/serial_line_qt.h"
#include "link/write_check.h"
#include "model/app_state.h"
#include "model/image_diff.h"
#include "model/settings.h"
#include "persistence/backups.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace rv47;

constexpr int kBenchPort = 202;

class BenchUser : public TransferUser {
public:
    explicit BenchUser(QEventLoop& loop) : loop_(loop) {}
    bool failed = false;

    void setTitle(const std::string&) override {}
    void setProgressMaximum(int) override {}
    void setProgressValue(int) override {}
    void setPercentText(const std::string&) override {}
    void setPortPanel(const std::string&) override {}
    void showPortError(const TransferMessage& m) override {
        std::fprintf(stderr, "port error: %s\n", m.text.c_str());
        failed = true;
    }
    CloneTransfer* transfer = nullptr;
    void askRetry(const TransferMessage&) override {
        failed = true;
        cancelSoon();
    }
    void showCompleted(const TransferMessage&) override {}
    void showPartlyWritten(const TransferMessage& m) override {
        std::fprintf(stderr, "%s\n", m.text.c_str());
        failed = true;
    }
    void readApplied() override {}
    void closeWindow() override { loop_.quit(); }

private:
    // The answer comes from the event loop, after the handler that asked.
    void cancelSoon() {
        QTimer::singleShot(0, &loop_, [this] { transfer->answerRetry(RetryAnswer::Cancel); });
    }
    QEventLoop& loop_;
};

class NoPorts : public PortList {
public:
    std::vector<std::string> listPorts() override { return {std::string()}; }
};

// Seconds from the start of the transfer to its window closing; < 0 on failure.
double timedTransfer(AppState& state, clone::Direction direction,
                     const CloneTransfer::Options& options) {
    QEventLoop loop;
    QtSerialLine line;
    QtTransferTimer sendTimer;
    QtTransferTimer waitTimer;
    QtTransferTimer quietLimitTimer;
    NoPorts ports;
    BenchUser user(loop);
    state.portNumber = kBenchPort;
    CloneTransfer transfer(state, direction, line, {sendTimer, waitTimer, quietLimitTimer}, ports,
                           user);
    user.transfer = &transfer;
    transfer.setOptions(options);
    QElapsedTimer clock;
    clock.start();
    transfer.start();
    if (transfer.outcome() == CloneTransfer::Outcome::Running)
        loop.exec();
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    return transfer.outcome() == CloneTransfer::Outcome::Completed && !user.failed ? elapsed : -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 5;
    QString simPath = QStringLiteral(RV47_RADIO_SIM_PATH);
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--sim"))
            simPath = args[++i];
    }

    QTemporaryDir dir;
    // The bench's port map and backups stay out of the user's folders.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    const std::filesystem::path backups = dir.filePath(QStringLiteral("backups")).toStdString();
    const QString link = dir.filePath(QStringLiteral("radio"));
    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Awake like a real radio, so the figures are the program's own.
    sim.start(simPath, {QStringLiteral("--link"), link, QStringLiteral("--busy-wait"),
                        QStringLiteral("--channels"), QStringLiteral("99")});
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

    // The document: 99 channels, every one used.
    AppState doc;
    doc.image.settings().set(Setting::ChannelCount, 99);
    setImageDefaults(doc);
    for (int k = 0; k < layout::kChannelRows; ++k) {
        auto ch = doc.image.channel(k);
        ch.setFrequency(Side::Rx, {0x00, static_cast<std::uint8_t>(k % 10 << 4), 0x10, 0x44});
        ch.setFrequency(Side::Tx, ch.rxFrequency());
        ch.setTone(Side::Rx, 0xFFFF);
        ch.setTone(Side::Tx, 0xFFFF);
        ch.setOptions(0x70);
        ch.setScramblerByte(0);
        doc.image.emptyMap().reset(k);
    }
    doc.gridRows = 100;
    clone::prepareImageForWrite(doc.image);

    std::printf("99-channel write against the simulator at 9600 bit/s 8N2\n");
    constexpr int kChangedRows = 10;
    std::vector<double> plain, read, reRead, backup, diff, verified, total, ratio;
    bool ok = true;
    for (int run = 1; run <= runs && ok; ++run) {
        AppState look = doc;
        RadioImage radio;
        radio.fill(0xFF);
        const double r = timedTransfer(look, clone::Direction::Read, {.readInto = &radio});

        // The same read knowing what will be written: nothing changed, then
        // ten channel rows changed. Only those are read again.
        RadioImage same = radio;
        AppState look0 = doc;
        RadioImage radio0;
        radio0.fill(0xFF);
        const double r0 =
            timedTransfer(look0, clone::Direction::Read,
                          {.readInto = &radio0, .writing = &same, .writingChannels = 99});
        RadioImage changed = radio;
        for (int k = 0; k < kChangedRows; ++k)
            changed.row(k * 9)[layout::kScramblerNo] ^= 0x01;
        AppState lookN = doc;
        RadioImage radioN;
        radioN.fill(0xFF);
        const double rn =
            timedTransfer(lookN, clone::Direction::Read,
                          {.readInto = &radioN, .writing = &changed, .writingChannels = 99});

        QElapsedTimer clock;
        clock.start();
        const BackupResult kept = saveBackup(backups, radio, {}, std::time(nullptr));
        const double b = static_cast<double>(clock.nsecsElapsed()) / 1e9;

        clock.restart();
        const ImageDiff changes =
            diffImages(radio, clone::radioAfterWrite(radio, doc.image, 99), 0);
        const double d = static_cast<double>(clock.nsecsElapsed()) / 1e9;

        AppState w = doc;
        const double p = timedTransfer(w, clone::Direction::Write, {});
        AppState v = doc;
        const double pv = timedTransfer(v, clone::Direction::Write, {.verify = true});

        ok = r > 0 && r0 > 0 && rn > 0 && radio0 == radio && radioN == radio && p > 0 && pv > 0 &&
             kept.ok && changes.otherBytes >= 0;
        if (!ok) {
            std::fprintf(stderr, "run %d failed\n", run);
            break;
        }
        const double whole = r + b + d + pv;
        const double perRow = (rn - r0) / kChangedRows;
        std::printf("run %d: plain write %.4f s; read before %.4f s (knowing the write: %.4f s "
                    "unchanged, %.4f s with %d rows changed, %.1f ms a changed row), "
                    "backup %.2f ms, comparison %.2f ms, verified write %.4f s (read-back "
                    "%.4f s); safe write %.4f s = %.3f x plain\n",
                    run, p, r, r0, rn, kChangedRows, perRow * 1000, b * 1000, d * 1000, pv, pv - p,
                    whole, whole / p);
        plain.push_back(p);
        read.push_back(r);
        reRead.push_back(perRow * 1000);
        backup.push_back(b * 1000);
        diff.push_back(d * 1000);
        verified.push_back(pv - p);
        total.push_back(whole);
        ratio.push_back(whole / p);
    }
    if (ok) {
        std::printf("median of %d runs:\n", runs);
        std::printf("  plain write                 %.4f s\n", median(plain));
        std::printf("  read before the write     + %.4f s (%.3f x the plain write)\n", median(read),
                    median(read) / median(plain));
        std::printf("  a row the write changes,\n"
                    "  read again                + %.1f ms (a row of the plain read: %.1f ms)\n",
                    median(reRead), median(read) * 1000 / 108);
        std::printf("  backup                    + %.2f ms\n", median(backup));
        std::printf("  comparison                + %.2f ms\n", median(diff));
        std::printf("  read-back (verify)        + %.4f s (%.3f x the plain write)\n",
                    median(verified), median(verified) / median(plain));
        std::printf("  safe write                  %.4f s = %.3f x the plain write\n",
                    median(total), median(ratio));
    }
    sim.terminate();
    sim.waitForFinished(10000);
    return ok ? 0 : 1;
}
