// fleet_bench: many radios written at once against one radio simulator
// serving a pseudo-terminal per radio, every reply paced at the true line
// rate (9600 bit/s, 8N2), over the program's own serial line, transfer
// machine and fleet runner on one event loop. Each radio gets the whole
// safe write: the read before it, the backup, the write and its read-back.
//
// For 1, 5, 20 and 50 radios: wall time from Start to the last radio done,
// the processor time and context switches of this process (all radios
// together, and per radio), against one radio alone; then 20 radios with
// one that never answers among them, and rv47ctl's single write for
// comparison (a process of its own: its start is counted too).
//
//   fleet_bench [--channels N] [--counts 1,5,20,50] [--sim PATH] [--ctl PATH]

#include "link/clone_protocol.h"
#include "link/fleet_run.h"
#include "link/port_list_qt.h"
#include "link/serial_line_qt.h"
#include "model/app_state.h"
#include "model/settings.h"
#include "persistence/backups.h"
#include "persistence/data_file.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace rv47;

constexpr int kFirstPort = 120;

struct Usage {
    double cpuSeconds = 0;
    long switches = 0;
};

Usage usageOf(const rusage& r) {
    return {static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
                static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6,
            r.ru_nvcsw + r.ru_nivcsw};
}

Usage selfUsage() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return usageOf(r);
}

struct Result {
    double wall = 0;    ///< Start to the last radio done
    double slowest = 0; ///< the slowest radio that was verified, by its own clock
    double cpu = 0;     ///< this process
    long switches = 0;  ///< this process
    int verified = 0;
    int radios = 0;
};

/// One simulator process serving `count` radios on COM kFirstPort...
class Simulators {
public:
    Simulators(const QString& program, int count, int channels, int silent, const QString& dir)
        : count_(count) {
        QStringList args{"--radios",        QString::number(count), "--link",
                         dir + "/radio{n}", "--channels",           QString::number(channels)};
        if (silent > 0)
            args << "--radio" << QString::number(silent) << "--silent";
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(program, args);
        process_.waitForStarted(10000);
        int ready = 0;
        while (ready < count && process_.state() == QProcess::Running) {
            if (!process_.canReadLine() && !process_.waitForReadyRead(10000))
                break;
            while (process_.canReadLine())
                ready += process_.readLine().startsWith("ready") ? 1 : 0;
        }
        ready_ = ready == count;
        for (int n = 1; n <= count; ++n)
            mapPort(kFirstPort + n - 1, dir + "/radio" + QString::number(n), false);
    }
    ~Simulators() {
        process_.terminate();
        process_.waitForFinished(10000);
        for (int n = 1; n <= count_; ++n)
            unmapPort(kFirstPort + n - 1);
    }
    bool ready() const { return ready_; }

private:
    int count_;
    QProcess process_;
    bool ready_ = false;
};

FleetPlan planOf(int channels) {
    AppState state;
    state.image.at(layout::kChannelCount) = static_cast<std::uint8_t>(channels);
    setImageDefaults(state);
    state.image.identRow().setLowerLimit({0x40, 0x00});
    state.image.identRow().setUpperLimit({0x48, 0x00});
    for (int k = 0; k < channels; ++k) {
        auto row = state.image.row(k);
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<std::uint8_t>((k * 13 + i * 3) % 0x99);
    }
    FleetPlan plan;
    plan.image = state.image;
    plan.channels = channels;
    clone::prepareImageForWrite(plan.image);
    return plan;
}

Result runFleet(const QString& sim, int count, int channels, int silent) {
    QTemporaryDir dir;
    Simulators radios(sim, count, channels, silent, dir.path());
    Result result;
    result.radios = count;
    if (!radios.ready()) {
        std::fprintf(stderr, "fleet_bench: the simulator did not get ready\n");
        return result;
    }
    std::vector<int> ports;
    for (int n = 0; n < count; ++n)
        ports.push_back(kFirstPort + n);
    QEventLoop loop;
    FleetRun::Hooks hooks;
    hooks.keepBackup = [](int, const RadioImage& image) {
        const BackupResult b = saveBackup(defaultBackupFolder(), image, {}, std::time(nullptr));
        return KeptBackup{b.ok, b.path.string(), b.error};
    };
    hooks.allFinished = [&] { loop.quit(); };
    FleetRun run(
        planOf(channels), ports,
        [](int) {
            return RadioLink{std::make_unique<QtSerialLine>(), std::make_unique<QtTransferTimer>(),
                             std::make_unique<QtTransferTimer>(),
                             std::make_unique<QtTransferTimer>(),
                             std::make_unique<QtTransferTimer>()};
        },
        hooks);
    const Usage before = selfUsage();
    QElapsedTimer clock;
    clock.start();
    run.start();
    if (!run.allFinished())
        loop.exec();
    result.wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const Usage after = selfUsage();
    result.cpu = after.cpuSeconds - before.cpuSeconds;
    result.switches = after.switches - before.switches;
    for (int slot = 0; slot < run.size(); ++slot) {
        const FleetRadio& radio = run.radio(slot);
        if (radio.outcome() != RadioOutcome::Verified)
            continue;
        ++result.verified;
        result.slowest =
            std::max(result.slowest, static_cast<double>(radio.elapsed().count()) / 1000.0);
    }
    return result;
}

// rv47ctl write FILE --port P: one radio, a process of its own.
Result runSingleCtl(const QString& sim, const QString& ctl, int channels) {
    QTemporaryDir dir;
    Simulators radios(sim, 1, channels, 0, dir.path());
    Result result;
    result.radios = 1;
    const std::string file = (dir.path() + "/plan.tw").toStdString();
    if (!radios.ready() || !writeDataFile(file, planOf(channels).image).ok)
        return result;
    const std::string port = (dir.path() + "/radio1").toStdString();
    const std::string program = ctl.toStdString();
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(program.c_str(), program.c_str(), "write", file.c_str(), "--port", port.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage r{};
    wait4(pid, &status, 0, &r);
    result.wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const Usage u = usageOf(r);
    result.cpu = u.cpuSeconds;
    result.switches = u.switches;
    result.verified = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
    result.slowest = result.wall;
    return result;
}

void print(const char* what, const Result& r, const Result& one) {
    std::printf("%-26s %4d %6d %8.2f %8.2f %7.3f %9.1f %8.3f %6.3f %8ld %8.0f\n", what, r.radios,
                r.verified, r.wall, r.slowest, r.wall / one.wall, r.cpu * 1000.0,
                r.cpu * 1000.0 / r.radios, (r.cpu / r.radios) / one.cpu, r.switches,
                static_cast<double>(r.switches) / r.radios);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString sim = QStringLiteral(RV47_RADIO_SIM_PATH);
    QString ctl = QStringLiteral(RV47CTL_PATH);
    int channels = 99;
    std::vector<int> counts = {1, 5, 20, 50};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--channels")
            channels = std::clamp(std::atoi(argv[i + 1]), 1, 99);
        else if (a == "--sim")
            sim = QString::fromLocal8Bit(argv[i + 1]);
        else if (a == "--ctl")
            ctl = QString::fromLocal8Bit(argv[i + 1]);
        else if (a == "--counts") {
            counts.clear();
            for (const QString& n : QString::fromLocal8Bit(argv[i + 1]).split(','))
                counts.push_back(std::max(1, n.toInt()));
        }
    }
    // Backups and the port map of this run only.
    QTemporaryDir home;
    setenv("XDG_DATA_HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", home.path().toLocal8Bit().constData(), 1);

    std::printf("safe writes of %d channels at 9600 bit/s, one simulator process, one event loop\n",
                channels);
    std::printf("%-26s %4s %6s %8s %8s %7s %9s %8s %6s %8s %8s\n", "run", "N", "ok", "wall s",
                "slowest", "x one", "cpu ms", "ms/radio", "x one", "ctx sw", "per radio");
    const Result one = runFleet(sim, 1, channels, 0);
    print("one radio", one, one);
    for (const int n : counts) {
        if (n == 1)
            continue;
        const std::string name = std::to_string(n) + " radios at once";
        print(name.c_str(), runFleet(sim, n, channels, 0), one);
    }
    print("20, one of them silent", runFleet(sim, 20, channels, 7), one);
    print("rv47ctl write, one radio", runSingleCtl(sim, ctl, channels), one);
    std::printf("wall: Start to the last radio done; slowest: the slowest verified radio's own "
                "time;\ncpu and context switches: this process (rv47ctl's own for its row)\n");
    return 0;
}
