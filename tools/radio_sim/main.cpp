// rv47-radio-sim: an RV47 radio on the end of a serial line, for tests,
// demonstrations and benchmarks.
//
// It opens a pseudo-terminal and publishes its slave end as a symlink (or
// uses a real serial device), answers the clone protocol from its own
// memory, and saves that memory and a transcript of what it received when
// it gets SIGUSR1 or when it ends (SIGTERM, SIGINT, a hang-up fault).
// One process can be many radios, each on its own line with its own memory
// and faults, all served by one loop (a fleet on a bench).

#include "radio_model.h"

#include "model/app_state.h"
#include "model/channel.h"
#include "model/settings.h"
#include "persistence/data_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

using rv47::sim::Memory;

constexpr const char* kUsage = R"(usage: rv47-radio-sim (--link PATH | --device PATH) [options]
       rv47-radio-sim [options] --link PATH [options] --link PATH [options] ...
       rv47-radio-sim --radios N --link PATH{n} [options] [--radio K options]...

  --link PATH           open a pseudo-terminal and publish its slave end as PATH
  --device PATH         use an existing serial device (9600 baud, 8N2)
  --load FILE           memory from a .tw data file or a raw 1792-byte file
  --channels N          memory: new-image values with N demo channels (default 16)
  --ident-channels N    channel count sent in the identification (default: memory's)
  --save-raw FILE       save the memory as 1792 raw bytes (SIGUSR1 and at the end)
  --save-tw FILE        save the memory as a .tw data file (SIGUSR1 and at the end)
  --transcript FILE     save one line per message received (SIGUSR1 and at the end)
  --pace                (always on) bytes move at the true line rate, 11 bits a byte
                        at 9600 bit/s, so no answer starts before its message is in
  --busy-wait           never sleep: see each request the moment it arrives, as the
                        radio does (for benchmarks; keeps one processor busy)
  --silent              never answer
  --stray N             N stray bytes before the Ack of every handshake
  --fault KIND@M[:V]    spoil the answer to message M (1 = first): drop, short[:len],
                        wrong[:byte], delay:ms, stray:n, hangup, dup[:copies],
                        garbage[:n] (noise with Acks in it before the answer),
                        corrupt[:index] (one byte of the answer changed),
                        misstore[:index] (write message M stored with one data
                        byte changed, acknowledged as usual), vanish[:ms] (once
                        the answer is out the port goes away for ms, default
                        500, and comes back as a new terminal); repeatable
  --echo                the cable sends every byte back as it arrives
  --hangup-after M      hang up once message M is answered
  --release-terminal    keep no descriptor of the slave end: the program's close
                        reaches this end as on a cable whose adapter drops its
                        lines (noted in the transcript), and the radio waits for
                        the next open
  --verbose             print every message on stderr

Many radios: every --link or --device starts a radio of its own, and the
options after it are that radio's; options before the first one apply to
every radio. Or --radios N makes N radios from the options given, {n} in a
path standing for the radio's number (1..N), and --radio K starts options for
radio K alone. A radio that hangs up leaves the others running; the program
ends when every radio has hung up, or on SIGTERM.
Prints "ready PATH" (or "ready PATH -> /dev/pts/N") on stdout once PATH can be
opened, one line per radio in their order.
)";

struct Options {
    std::string link;
    std::string device;
    std::string load;
    int channels = 16;
    std::string saveRaw;
    std::string saveTw;
    std::string transcript;
    bool verbose = false;
    bool releaseTerminal = false;
    bool echo = false;
    rv47::sim::RadioOptions radio;
};

struct StationOptions {
    std::vector<Options> radios;
    bool busyWait = false;
};

[[noreturn]] void usageError(const std::string& message) {
    std::cerr << "rv47-radio-sim: " << message << "\n" << kUsage;
    std::exit(2);
}

// Base 0 lets strtol accept hex and octal, so "0x10" gives 16 and "010" gives 8. Empty text needs
// its own test because strtol would leave end on the terminator, as for a good number. An
// overflowing number comes back as LONG_MAX and fails the range test. A bad value ends the program
// through usageError().
int toInt(const std::string& text, const char* what) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || *end != '\0' || v < 0 || v > 100000)
        usageError(std::string("bad number for ") + what + ": " + text);
    return static_cast<int>(v);
}

// {n} in a path becomes the radio's number.
std::string numbered(std::string text, int number) {
    for (std::size_t at = text.find("{n}"); at != std::string::npos; at = text.find("{n}", at))
        text.replace(at, 3, std::to_string(number));
    return text;
}

bool takesValue(const std::string& a) {
    static const char* const withValue[] = {
        "--link",         "--device",  "--load",       "--channels", "--ident-channels",
        "--save-raw",     "--save-tw", "--transcript", "--stray",    "--fault",
        "--hangup-after", "--radios",  "--radio"};
    return std::find(std::begin(withValue), std::end(withValue), a) != std::end(withValue);
}

// One radio's options, in the order given, onto o.
void applyRadioOptions(const std::vector<std::string>& args, int number, Options& o) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const std::string v = takesValue(a) ? numbered(args[i + 1], number) : std::string();
        if (takesValue(a))
            ++i;
        if (a == "--link")
            o.link = v;
        else if (a == "--device")
            o.device = v;
        else if (a == "--load")
            o.load = v;
        else if (a == "--channels")
            o.channels = std::min(toInt(v, "--channels"), 99);
        else if (a == "--ident-channels")
            o.radio.identChannels = std::min(toInt(v, "--ident-channels"), 255);
        else if (a == "--save-raw")
            o.saveRaw = v;
        else if (a == "--save-tw")
            o.saveTw = v;
        else if (a == "--transcript")
            o.transcript = v;
        else if (a == "--pace" || a == "--busy-wait")
            ; // the line rate is always kept; busy waiting is the station's
        else if (a == "--silent")
            o.radio.silent = true;
        else if (a == "--stray")
            o.radio.strayBeforeHandshakeAck = toInt(v, "--stray");
        else if (a == "--fault") {
            auto fault = rv47::sim::parseFault(v);
            if (!fault)
                usageError("bad fault: " + v);
            o.radio.faults.push_back(*fault);
        } else if (a == "--hangup-after")
            o.radio.faults.push_back(
                {rv47::sim::FaultKind::Hangup, toInt(v, "--hangup-after"), -1});
        else if (a == "--verbose")
            o.verbose = true;
        else if (a == "--release-terminal")
            o.releaseTerminal = true;
        else if (a == "--echo")
            o.echo = true;
        else
            usageError("unknown option " + a);
    }
    if (o.link.empty() == o.device.empty())
        usageError("give exactly one of --link and --device for every radio");
}

StationOptions parseArgs(int argc, char** argv) {
    // The arguments in sections: the common ones, then one per radio.
    std::vector<std::string> common;
    std::vector<std::pair<int, std::vector<std::string>>> sections; // radio number (0: next)
    int count = 0;
    bool busyWait = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            std::exit(0);
        }
        if (takesValue(a) && i + 1 >= argc)
            usageError(a + " needs a value");
        if (a == "--busy-wait") {
            busyWait = true;
            continue;
        }
        if (a == "--radios") {
            count = toInt(argv[++i], "--radios");
            if (count < 1 || count > 1000)
                usageError("--radios takes 1..1000");
            continue;
        }
        if (a == "--radio") {
            sections.push_back({toInt(argv[++i], "--radio"), {}});
            continue;
        }
        if ((a == "--link" || a == "--device") && count == 0)
            sections.push_back({0, {}});
        std::vector<std::string>& to = sections.empty() ? common : sections.back().second;
        to.push_back(a);
        if (takesValue(a))
            to.push_back(argv[++i]);
    }

    StationOptions station;
    station.busyWait = busyWait;
    if (count > 0) {
        for (const auto& [number, own] : sections)
            if (number > count)
                usageError("--radio " + std::to_string(number) + ": there are only " +
                           std::to_string(count) + " radios");
        for (int n = 1; n <= count; ++n) {
            std::vector<std::string> args = common;
            for (const auto& [number, own] : sections) {
                if (number == 0)
                    usageError("with --radios, give the link once, with {n} in it");
                if (number == n)
                    args.insert(args.end(), own.begin(), own.end());
            }
            Options o;
            applyRadioOptions(args, n, o);
            station.radios.push_back(std::move(o));
        }
    } else {
        if (sections.empty())
            sections.push_back({0, {}});
        int n = 0;
        for (const auto& [number, own] : sections) {
            if (number != 0)
                usageError("--radio K needs --radios N");
            std::vector<std::string> args = common;
            args.insert(args.end(), own.begin(), own.end());
            Options o;
            applyRadioOptions(args, ++n, o);
            station.radios.push_back(std::move(o));
        }
    }
    for (std::size_t i = 0; i < station.radios.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (!station.radios[i].link.empty() && station.radios[i].link == station.radios[j].link)
                usageError("two radios on one link: " + station.radios[i].link);
    return station;
}

// Packed BCD, 10 Hz units, least significant byte first.
// A new radio's memory with `channels` channels in use: 400.125 MHz upwards
// in 500 kHz steps, wide, high power, in the scan list; every other one with
// an 88.5 Hz transmit tone.
Memory demoMemory(int channels) {
    rv47::AppState state;
    rv47::RadioImage& image = state.image;
    image.settings().set(rv47::Setting::ChannelCount, static_cast<std::uint8_t>(channels));
    rv47::setImageDefaults(state);
    image.identRow().setLowerLimit({0x40, 0x00}); // 400.0 MHz
    image.identRow().setUpperLimit({0x48, 0x00}); // 480.0 MHz
    for (int k = 0; k < channels; ++k) {
        rv47::Channel channel;
        channel.rxHz = 400125000LL + 500000LL * k;
        channel.txHz = channel.rxHz;
        channel.txTone = k % 2 ? rv47::Tone::ctcss(885) : rv47::Tone::none();
        channel.scanAdd = true; // wide and high power by default, lockout and signalling off
        rv47::encodeChannel(channel, image.channel(k));
        image.emptyMap().reset(k);
        image.scanSkipMap().reset(k);
    }
    return image.bytes();
}

Memory loadMemory(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        usageError("cannot read " + path);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    const auto content = rv47::decodeDataFile(bytes);
    if (content.status == rv47::DataFileStatus::Ok)
        return content.image.bytes();
    if (bytes.size() == rv47::sim::kMemorySize) {
        Memory m;
        std::copy(bytes.begin(), bytes.end(), m.begin());
        return m;
    }
    usageError(path + " is neither a data file nor 1792 raw bytes");
}

// Signals arrive through a pipe so the main loop sees them in its poll.
int gSignalPipe[2] = {-1, -1};

// Runs in signal context, so it does nothing but write(), which is async-signal-safe. Saving from
// here could catch the model halfway through a message. The pipe is non-blocking, so a full one
// loses the signal byte instead of hanging the handler.
void onSignal(int sig) {
    const unsigned char s = static_cast<unsigned char>(sig);
    [[maybe_unused]] ssize_t n = write(gSignalPipe[1], &s, 1);
}

// The monotonic clock is used because deadlines are compared with it: setting the system time must
// not stretch or skip a pause.
std::int64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Switches off echo, line editing and character translation, which would alter binary messages. A
// descriptor that is not a terminal is left as it is. Speed and framing are set for a real device
// only, since on a pseudo-terminal receiveBytes() and handleArrived() do the pacing.
void setRaw(int fd, bool lineSettings) {
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return;
    cfmakeraw(&t);
    if (lineSettings) {
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        // Two stop bits and no parity, with the 8 data bits from cfmakeraw() and the start bit,
        // make the 11 bits that kByteNs counts. CLOCAL ignores the modem control lines, and
        // hardware flow control is off, so a three-wire cable works.
        t.c_cflag |= CSTOPB | CLOCAL | CREAD;
        t.c_cflag &= ~static_cast<tcflag_t>(PARENB | CRTSCTS);
    }
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &t);
}

// One radio on its line: its memory, what is on its way in and out, and
// its deadlines.
class Radio {
public:
    explicit Radio(Options options)
        : o_(std::move(options)),
          model_(o_.load.empty() ? demoMemory(o_.channels) : loadMemory(o_.load), o_.radio) {}

    bool openLine() {
        if (!o_.device.empty()) {
            fd_ = open(o_.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (fd_ < 0) {
                std::cerr << "rv47-radio-sim: " << o_.device << ": " << std::strerror(errno)
                          << "\n";
                return false;
            }
            setRaw(fd_, true);
            return true;
        }
        fd_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0) {
            std::cerr << "rv47-radio-sim: no pseudo-terminal: " << std::strerror(errno) << "\n";
            return false;
        }
        slaveName_ = ptsname(fd_);
        // Our own slave descriptor keeps the terminal alive while the program
        // closes and reopens the port; without it reads here fail with EIO.
        slave_ = open(slaveName_.c_str(), O_RDWR | O_NOCTTY);
        if (slave_ >= 0)
            setRaw(slave_, false);
        if (o_.releaseTerminal && slave_ >= 0) {
            close(slave_); // raw from the start, as a serial port is
            slave_ = -1;
        }
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
        unlink(o_.link.c_str());
        if (symlink(slaveName_.c_str(), o_.link.c_str()) != 0) {
            std::cerr << "rv47-radio-sim: " << o_.link << ": " << std::strerror(errno) << "\n";
            return false;
        }
        linked_ = true;
        return true;
    }

    std::string readyText() const {
        std::string text = "ready " + (o_.link.empty() ? o_.device : o_.link);
        if (!slaveName_.empty())
            text += " -> " + slaveName_;
        return text;
    }

    // Resets what it releases, so a second call does nothing. The link goes first, so its name is
    // gone before the terminal behind it closes.
    void closeLine() {
        if (linked_)
            unlink(o_.link.c_str());
        linked_ = false;
        if (slave_ >= 0)
            close(slave_);
        if (fd_ >= 0)
            close(fd_);
        slave_ = fd_ = -1;
    }

    bool isOpen() const { return fd_ >= 0; }
    bool releasesTerminal() const { return o_.releaseTerminal && !o_.link.empty(); }

    // Told to stop: every byte already on the line is heard (not answered),
    // so the transcript and the memory hold each message the program had sent
    // by then, however busy the computer kept the simulator meanwhile.
    void hearTheRest() {
        receiveBytes(nowNs());
        handleArrived(std::numeric_limits<std::int64_t>::max());
    }

    // Nobody has the port open: a pseudo-terminal's master end reports a
    // hang-up until the program opens it again; the radio waits for that.
    void portClosed() {
        if (lastByte_ > 0)
            model_.note("-- the port was closed");
        inbox_.clear();
        outbox_.clear();
        closed_ = true;
    }
    /// Waiting for the next open (portClosed); looks whether it came.
    bool waitingForOpen() {
        if (!closed_)
            return false;
        pollfd line{fd_, POLLIN, 0};
        poll(&line, 1, 0);
        closed_ = (line.revents & (POLLERR | POLLHUP)) != 0;
        return closed_;
    }
    int fd() const { return fd_; }
    bool realDevice() const { return slave_ < 0; }

    void save() {
        const Memory& m = model_.memory();
        if (!o_.saveRaw.empty()) {
            std::vector<std::uint8_t> bytes(m.begin(), m.end());
            auto r = rv47::replaceFileContent(o_.saveRaw, bytes);
            if (!r.ok)
                std::cerr << "rv47-radio-sim: " << o_.saveRaw << ": " << r.error << "\n";
        }
        if (!o_.saveTw.empty()) {
            rv47::RadioImage image;
            image.bytes() = m;
            auto r = rv47::writeDataFile(o_.saveTw, image);
            if (!r.ok)
                std::cerr << "rv47-radio-sim: " << o_.saveTw << ": " << r.error << "\n";
        }
        if (!o_.transcript.empty()) {
            std::string text;
            for (const auto& line : model_.transcript())
                text += line + "\n";
            std::vector<std::uint8_t> bytes(text.begin(), text.end());
            rv47::replaceFileContent(o_.transcript, bytes);
        }
    }

    void receiveBytes(std::int64_t now) {
        std::uint8_t buf[512];
        for (;;) {
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0)
                return;
            for (ssize_t i = 0; i < n; ++i) {
                // A byte is complete one byte time after the line came free.
                const std::int64_t at = std::max(now, rxFree_) + kByteNs;
                rxFree_ = at;
                inbox_.push_back({at, buf[i]});
                if (o_.echo) {
                    // Back as it came, on the host's own receive line.
                    const std::int64_t back = std::max(at, txFree_ + kByteNs);
                    txFree_ = back;
                    outbox_.push_back({back, buf[i]});
                }
            }
        }
    }

    /// Answers what has arrived, sends what is due; false once the radio has
    /// hung up (its line is closed then, or it is away for a while).
    bool serve(std::int64_t now) {
        if (away())
            return comeBack(now);
        handleArrived(now);
        sendDue(now);
        if (hangUpAt_ && *hangUpAt_ <= now && outbox_.empty()) {
            if (vanishMs_ > 0 && !o_.link.empty()) {
                vanish(now);
                return true;
            }
            if (o_.verbose)
                std::cerr << "hanging up\n";
            save();
            closeLine();
            return false;
        }
        if (!idleNoted_ && lastByte_ > 0 && now - lastByte_ > kIdleNs) {
            model_.lineIdle();
            idleNoted_ = true;
        }
        return true;
    }

    /// Gone for a while (the vanish fault), and coming back.
    bool away() const { return backAt_ >= 0; }

    /// The next moment something is due, or -1.
    std::int64_t nextDeadline() const {
        if (away())
            return backAt_;
        std::int64_t next = -1;
        auto consider = [&](std::int64_t at) {
            if (next < 0 || at < next)
                next = at;
        };
        if (!inbox_.empty())
            consider(inbox_.front().at);
        if (!outbox_.empty())
            consider(outbox_.front().at);
        if (hangUpAt_)
            consider(*hangUpAt_);
        if (!idleNoted_ && lastByte_ > 0)
            consider(lastByte_ + kIdleNs);
        return next;
    }

private:
    static constexpr std::int64_t kByteNs = 11LL * 1000000000 / 9600; // 8N2: 11 bits
    static constexpr std::int64_t kIdleNs = 200LL * 1000000;

    // A byte with the moment its last bit is through on the simulated line. It is not handed on
    // before that moment, in either direction.
    struct Timed {
        std::int64_t at;
        std::uint8_t byte;
    };

    // The adapter goes away and comes back: the terminal closes and its link
    // goes, and after a while a new terminal is published under the same link.
    // The other radios go on meanwhile.
    void vanish(std::int64_t now) {
        if (o_.verbose)
            std::cerr << "port gone for " << vanishMs_ << " ms\n";
        closeLine();
        backAt_ = now + static_cast<std::int64_t>(vanishMs_) * 1000000;
    }

    bool comeBack(std::int64_t now) {
        if (now < backAt_)
            return true;
        backAt_ = -1;
        hangUpAt_.reset();
        vanishMs_ = 0;
        inbox_.clear();
        outbox_.clear();
        rxFree_ = txFree_ = 0;
        model_.lineIdle();
        return openLine();
    }

    void handleArrived(std::int64_t now) {
        while (!inbox_.empty() && inbox_.front().at <= now) {
            const Timed t = inbox_.front();
            inbox_.pop_front();
            lastByte_ = t.at;
            idleNoted_ = false;
            auto answer = model_.receive(t.byte);
            if (!answer)
                continue;
            if (o_.verbose)
                std::cerr << model_.transcript().back() << "\n";
            // Deadlines count from when the request was complete on the line,
            // not from when we got round to it, so lateness does not add up.
            const std::int64_t start = t.at + static_cast<std::int64_t>(answer->delayMs) * 1000000;
            for (std::uint8_t b : answer->bytes) {
                const std::int64_t at = std::max(start, txFree_) + kByteNs;
                txFree_ = at;
                outbox_.push_back({at, b});
            }
            if (answer->hangUpAfter) {
                hangUpAt_ = outbox_.empty() ? start : outbox_.back().at;
                vanishMs_ = answer->vanishMs;
            }
        }
    }

    // Writes due bytes in one call. More than 512 due bytes are left for the next round.
    void sendDue(std::int64_t now) {
        std::uint8_t buf[512];
        std::size_t n = 0;
        while (!outbox_.empty() && outbox_.front().at <= now && n < sizeof buf) {
            buf[n++] = outbox_.front().byte;
            outbox_.pop_front();
        }
        if (n == 0)
            return;
        const ssize_t w = write(fd_, buf, n);
        // A failed write counts as nothing written. The rest goes back from last to first to keep
        // its order: with 5 bytes and 2 written, indexes 4, 3, 2 are pushed and 2 ends up in
        // front.
        const std::size_t written = w > 0 ? static_cast<std::size_t>(w) : 0;
        for (std::size_t i = n; i > written; --i)
            outbox_.push_front({now, buf[i - 1]}); // the line is full: later
    }

    Options o_;
    rv47::sim::RadioModel model_;
    int fd_ = -1;
    int slave_ = -1;
    std::string slaveName_;
    bool linked_ = false;
    std::deque<Timed> inbox_;
    std::deque<Timed> outbox_;
    std::int64_t rxFree_ = 0;
    std::int64_t txFree_ = 0;
    std::int64_t lastByte_ = 0;
    bool idleNoted_ = true;
    std::optional<std::int64_t> hangUpAt_;
    int vanishMs_ = 0;
    std::int64_t backAt_ = -1; // away until then (the vanish fault)
    bool closed_ = false;      // the program closed the port (--release-terminal)
};

// Every radio of the process on one loop: one poll over all their lines.
class Station {
public:
    explicit Station(StationOptions options) : busyWait_(options.busyWait) {
        for (Options& o : options.radios)
            radios_.push_back(std::make_unique<Radio>(std::move(o)));
    }

    int run() {
        for (auto& radio : radios_)
            if (!radio->openLine()) {
                closeAll();
                return 1;
            }
        for (auto& radio : radios_)
            std::cout << radio->readyText() << '\n';
        std::cout << std::flush;
        loop();
        if (stop_)
            for (auto& radio : radios_)
                if (radio->isOpen())
                    radio->hearTheRest();
        for (auto& radio : radios_)
            radio->save();
        closeAll();
        return 0;
    }

private:
    static constexpr std::int64_t kSpinNs = 200LL * 1000;

    void closeAll() {
        for (auto& radio : radios_)
            radio->closeLine();
    }

    void handleSignals() {
        unsigned char s = 0;
        while (read(gSignalPipe[0], &s, 1) == 1) {
            if (s == SIGUSR1) {
                for (auto& radio : radios_)
                    radio->save();
            } else {
                stop_ = true;
            }
        }
    }

    void loop() {
        std::vector<pollfd> fds;
        std::vector<Radio*> polled;
        while (!stop_) {
            const std::int64_t now = nowNs();
            std::int64_t next = -1;
            bool anyOpen = false;
            for (auto& radio : radios_) {
                if ((!radio->isOpen() && !radio->away()) || !radio->serve(now))
                    continue;
                anyOpen = true;
                const std::int64_t at = radio->nextDeadline();
                if (at >= 0 && (next < 0 || at < next))
                    next = at;
            }
            if (!anyOpen)
                return; // every radio has hung up

            if (busyWait_) {
                // Awake all the time, as a radio's own controller is: the
                // request is seen the moment it is on the line.
                handleSignals();
                if (stop_)
                    return;
                for (auto& radio : radios_)
                    if (radio->isOpen())
                        radio->receiveBytes(nowNs());
                continue;
            }
            if (next >= 0 && next - nowNs() < kSpinNs) {
                // The last stretch to a deadline is waited out awake: a
                // sleep would overshoot it by tens of microseconds. The
                // other lines are read meanwhile: with many radios there is
                // nearly always a deadline this close.
                while (nowNs() < next)
                    if (radios_.size() > 1)
                        for (auto& radio : radios_)
                            if (radio->isOpen())
                                radio->receiveBytes(nowNs());
                continue;
            }
            fds.clear();
            polled.clear();
            bool anyWaiting = false;
            for (auto& radio : radios_) {
                if (!radio->isOpen())
                    continue;
                if (radio->waitingForOpen()) {
                    anyWaiting = true; // its hang-up would show on every poll
                    continue;
                }
                fds.push_back({radio->fd(), POLLIN, 0});
                polled.push_back(radio.get());
            }
            if (anyWaiting) {
                const std::int64_t soon = nowNs() + 1000000;
                next = next < 0 ? soon : std::min(next, soon);
            }
            fds.push_back({gSignalPipe[0], POLLIN, 0});
            timespec timeout{};
            timespec* wait = nullptr;
            if (next >= 0) {
                std::int64_t d = std::max<std::int64_t>(next - nowNs(), 0);
                d = std::max<std::int64_t>(d - kSpinNs / 2, 0);
                timeout.tv_sec = static_cast<time_t>(d / 1000000000);
                timeout.tv_nsec = static_cast<long>(d % 1000000000);
                wait = &timeout;
            }
            const int r = ppoll(fds.data(), fds.size(), wait, nullptr);
            if (r < 0 && errno != EINTR)
                return;
            if (r <= 0)
                continue;
            for (std::size_t i = 0; i < polled.size(); ++i) {
                if (fds[i].revents & POLLIN)
                    polled[i]->receiveBytes(nowNs());
                if ((fds[i].revents & (POLLERR | POLLHUP)) && polled[i]->realDevice()) {
                    if (polled[i]->releasesTerminal()) {
                        polled[i]->portClosed();
                        continue;
                    }
                    polled[i]->save(); // a real device went away
                    polled[i]->closeLine();
                }
            }
            if (fds.back().revents & POLLIN)
                handleSignals();
        }
    }

    std::vector<std::unique_ptr<Radio>> radios_;
    bool busyWait_ = false;
    bool stop_ = false;
};

} // namespace

int main(int argc, char** argv) {
    StationOptions options = parseArgs(argc, argv);
#ifdef __linux__
    // Wake-ups within microseconds of their deadlines: pacing depends on it.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
#endif
    if (pipe(gSignalPipe) != 0)
        return 1;
    for (int fd : gSignalPipe)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGUSR1, SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    Station station(std::move(options));
    return station.run();
}
