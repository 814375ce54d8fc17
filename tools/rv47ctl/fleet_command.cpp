// read and write with many radios at once: one FleetRadio per port, all on
// one event loop, a line per port while they run, a summary naming every
// port with its outcome, and a CSV row per radio in the log.

#include "fleet_command.h"

#include "input_files.h"
#include "text_table.h"

#include "link/adapter_identity.h"
#include "link/clone_protocol.h"
#include "link/fleet_run.h"
#include "link/port_list.h"
#include "link/port_list_qt.h"
#include "link/serial_line_qt.h"
#include "model/strings.h"
#include "model/text_format.h"
#include "persistence/backups.h"
#include "persistence/data_file.h"
#include "persistence/fleet_log.h"
#include "persistence/qsettings_store.h"
#include "persistence/safe_file.h"
#include "persistence/safety_settings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

namespace rv47::ctl {

namespace fs = std::filesystem;

namespace {

/// The ports named (--port, repeatable, and --ports-from FILE) and the other arguments.
struct PortArgs {
    // In the order of the command line. Duplicates are still in here; choosePorts refuses them.
    std::vector<std::string> ports;
    std::vector<std::string> rest;
    bool fromFile = false;
};

// One port a line; blank lines and lines starting with # are left out.
std::vector<std::string> portsFromFile(const std::string& file) {
    // Checked before opening, because getline on a stream that failed to open just ends the loop,
    // and an unreadable file would then look like one without ports.
    if (!isReadableRegularFile(file))
        throw UsageError("--ports-from: cannot read " + file);
    std::ifstream in(file);
    std::vector<std::string> ports;
    std::string line;
    while (std::getline(in, line)) {
        // The carriage return counts as blank, so files with CRLF line ends work, and an indented
        // # still starts a comment.
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        // A character other than a blank was found above, so last is a valid position here. "
        // COM3 \r" has first 2 and last 5, and substr(2, 4) gives "COM3".
        const auto last = line.find_last_not_of(" \t\r");
        ports.push_back(line.substr(first, last - first + 1));
    }
    return ports;
}

// Takes the port options out before parseArgs sees the rest, as they may be repeated and may come
// from a file. An argument that is no port option passes through in its order.
PortArgs splitPorts(const std::vector<std::string>& args) {
    PortArgs out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            // The "--" itself is kept with what follows it, so that parseArgs still finds the end
            // of the options.
            out.rest.insert(out.rest.end(), args.begin() + static_cast<long>(i), args.end());
            break;
        }
        const bool port = a == "--port" || a.rfind("--port=", 0) == 0;
        const bool file = a == "--ports-from" || a.rfind("--ports-from=", 0) == 0;
        if (!port && !file) {
            out.rest.push_back(a);
            continue;
        }
        std::string value;
        // Splits at the first '=', so a value may contain further ones. Without '=' the next
        // argument is the value, whatever it looks like, and ++i keeps the loop from handling it a
        // second time.
        if (const auto eq = a.find('='); eq != std::string::npos) {
            value = a.substr(eq + 1);
        } else {
            if (i + 1 >= args.size())
                throw UsageError(a + " needs a value");
            value = args[++i];
        }
        if (port) {
            out.ports.push_back(value);
        } else {
            out.fromFile = true;
            // The listed ports go in at the place of the option, so ports named before and after
            // it keep their order.
            const std::vector<std::string> listed = portsFromFile(value);
            out.ports.insert(out.ports.end(), listed.begin(), listed.end());
        }
    }
    return out;
}

// The position of a port in the result is its slot in the whole run: FleetRun, the progress lines,
// the saved files and the log all index by it.
std::vector<PortChoice> choosePorts(const std::vector<std::string>& names) {
    if (names.empty())
        throw UsageError("--ports-from names no port");
    std::vector<PortChoice> ports;
    std::set<int> numbers;
    for (const std::string& name : names) {
        PortChoice port = portOf(name);
        // Compares port numbers and not the texts, so "COM3" and "com3" count as the same port.
        // Two slots on one port would compete for one serial line.
        if (!numbers.insert(port.number).second)
            throw UsageError("port " + name + " is named twice");
        ports.push_back(std::move(port));
    }
    return ports;
}

// Owns the QCoreApplication that the Qt event loop and timers need. QCoreApplication keeps
// references to argc and argv for its lifetime, hence the static storage for them.
class CoreApplication {
public:
    CoreApplication() : app_(argc_, argv_) {}

private:
    static inline int argc_ = 1;
    static inline char name_[] = "rv47ctl";
    static inline char* argv_[] = {name_, nullptr};
    QCoreApplication app_;
};

// Makes a fresh serial line and four timers for one radio, so no two radios of a run share any.
// The language is set before the line is moved into the link.
RadioLink qtLink(int languageIndex) {
    auto line = std::make_unique<QtSerialLine>();
    line->setLanguageIndex(languageIndex);
    return {std::move(line), std::make_unique<QtTransferTimer>(),
            std::make_unique<QtTransferTimer>(), std::make_unique<QtTransferTimer>(),
            std::make_unique<QtTransferTimer>()};
}

/// The line per port: a table redrawn in place on a terminal, plain lines
/// (a phase begun, an outcome) otherwise.
class FleetProgress {
public:
    // Keeps references to the call, the run and the ports, so these must be alive at every draw.
    // shown_ starts as Waiting, so plain output says nothing about a port until it leaves that
    // phase.
    FleetProgress(const Invocation& call, const FleetRun& run, const std::vector<PortChoice>& ports)
        : call_(call), run_(run), ports_(ports), tty_(isatty(STDERR_FILENO) == 1),
          shown_(ports.size(), RadioPhase::Waiting) {
        for (const PortChoice& p : ports)
            width_ = std::max(width_, displayWidth(p.label));
    }

    // Called for every change of a radio. Without a terminal a line is printed just when the phase
    // differs from the last one shown, so a moving percentage does not fill a log with lines.
    void changed(int slot) {
        const FleetRadio& radio = run_.radio(slot);
        const int lang = run_.plan().languageIndex;
        if (!tty_) {
            const auto index = static_cast<std::size_t>(slot);
            if (radio.phase() == shown_[index])
                return;
            shown_[index] = radio.phase();
            call_.err << ports_[index].label << ": "
                      << (radio.finished() ? outcomeText(radio.outcome(), lang)
                                           : phaseText(radio.phase(), run_.plan().task, lang))
                      << '\n';
            return;
        }
        draw(false);
    }

    // Redraws the table at most every 100 ms unless forced. A change that falls within that time
    // is not lost, since the next draw reads all radios anew.
    void draw(bool force) {
        if (!tty_)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (!force && now - lastDraw_ < std::chrono::milliseconds(100))
            return;
        lastDraw_ = now;
        std::string out;
        // A draw ends with the cursor one line below the table, so moving up by the number of
        // slots reaches its first line. The first draw must not move up, or it would overwrite
        // earlier output.
        if (drawn_)
            out += "\x1b[" + std::to_string(run_.size()) + "A";
        // Each line is cleared before it is written, so a shorter text leaves no remains of a
        // longer one.
        for (int slot = 0; slot < run_.size(); ++slot)
            out += "\r\x1b[K" + lineOf(slot) + "\n";
        // Written as one string with one flush, which keeps a half-drawn table off the screen as
        // far as possible.
        call_.err << out << std::flush;
        drawn_ = true;
    }

private:
    std::string lineOf(int slot) const {
        const FleetRadio& radio = run_.radio(slot);
        const int lang = run_.plan().languageIndex;
        constexpr int kBar = 20;
        // 55 percent gives 55 * 20 / 100 = 11 marks and 9 dots; 4 percent still gives none. The
        // clamp also keeps kBar - filled from going negative, which as a size_t would ask for a
        // huge string.
        const int filled = std::clamp(radio.percent() * kBar / 100, 0, kBar);
        std::string line = padRight(ports_[static_cast<std::size_t>(slot)].label, width_) + "  [" +
                           std::string(static_cast<std::size_t>(filled), '#') +
                           std::string(static_cast<std::size_t>(kBar - filled), '.') + "] ";
        // "100%" takes four characters and the final null. The width of three keeps the texts
        // behind it aligned from 0 to 100, and snprintf cuts off what would not fit.
        char percent[8];
        std::snprintf(percent, sizeof percent, "%3d%%", radio.percent());
        line += percent;
        line += "  ";
        line += radio.finished() ? outcomeText(radio.outcome(), lang)
                                 : phaseText(radio.phase(), run_.plan().task, lang);
        return line;
    }

    const Invocation& call_;
    const FleetRun& run_;
    const std::vector<PortChoice>& ports_;
    bool tty_;
    bool drawn_ = false;
    std::size_t width_ = 0;
    // The phase last printed per slot, used just for output that is no terminal.
    std::vector<RadioPhase> shown_;
    std::chrono::steady_clock::time_point lastDraw_{};
};

// What runFleet needs, filled by runFleetWrite or runFleetRead. Slot n is ports[n]; an empty log
// path means that no log is kept.
struct FleetOptions {
    std::vector<PortChoice> ports;
    FleetPlan plan;
    std::string document; ///< the name the log gives the document
    fs::path log;
    fs::path outputFolder; ///< read: one file per radio here
};

// read: the file a radio's memory goes to, named after its port.
fs::path outputFileOf(const FleetOptions& o, int slot) {
    // Called once before the run to check the file and again to write it, so it must give the same
    // result both times. "/dev/ttyUSB0" becomes "ttyUSB0.tw" in the output folder.
    std::string name = o.ports.at(static_cast<std::size_t>(slot)).label;
    name = fs::path(name).filename().string();
    for (char& c : name)
        if (c == ':' || c == '\\')
            c = '_';
    // A label ending in a slash has no file name, and "." or ".." would name a folder, so the name
    // comes from the port number instead.
    if (name.empty() || name == "." || name == "..")
        name = portName(o.ports.at(static_cast<std::size_t>(slot)).number);
    return o.outputFolder / (name + ".tw");
}

// Every radio of the run, then the summary; the exit status.
int runFleet(const Invocation& call, const FleetOptions& o) {
    // Must exist before the event loop and the timers below and outlive them, so it is the first
    // object here.
    const CoreApplication app;
    QSettingsStore preferences;
    const BackupRetention retention = readSafetySettings(preferences).retention;
    const int lang = o.plan.languageIndex;
    const std::string checksum = imageChecksum(o.plan.image);

    std::vector<int> numbers;
    for (const PortChoice& p : o.ports)
        numbers.push_back(p.number);
    QEventLoop loop;
    // The hooks are built before the run they ask about, so they reach it through this pointer,
    // which is set before start().
    FleetRun* running = nullptr;
    std::unique_ptr<FleetProgress> progress;
    // One path per slot, empty until its file is written. After a read, an empty entry shows as
    // "-" in the summary and makes the exit status a failure.
    std::vector<std::string> saved(o.ports.size());
    bool logFailed = false;

    FleetRun::Hooks hooks;
    // Hands success, path and error back to the run instead of reporting a failure here.
    hooks.keepBackup = [&](int, const RadioImage& image) {
        const BackupResult b =
            saveBackup(defaultBackupFolder(), image, retention, std::time(nullptr));
        return KeptBackup{b.ok, b.path.string(), b.error};
    };
    hooks.changed = [&](int slot) {
        // progress is still null while the run is being constructed.
        if (progress)
            progress->changed(slot);
    };
    // Saves the file first and logs second, because the row of a read names the file that was
    // saved.
    hooks.radioFinished = [&](int slot) {
        const FleetRadio& radio = running->radio(slot);
        const auto index = static_cast<std::size_t>(slot);
        if (o.plan.task == FleetTask::Read && radio.outcome() == RadioOutcome::Read) {
            const fs::path file = outputFileOf(o, slot);
            const WriteResult written = writeDataFile(file, radio.radioImage());
            saved[index] = written.ok ? file.string() : std::string();
            if (!written.ok)
                call.err << "rv47ctl: " << file.string() << ": cannot write: " << written.error
                         << '\n';
        }
        if (o.log.empty())
            return;
        FleetLogRow row;
        row.time = std::time(nullptr);
        row.port = o.ports[index].label;
        row.adapter =
            adapterIdentity(devicePathForPort(o.ports[index].number).toStdString()).text();
        row.model = radio.modelText();
        row.channels = radio.identChannels();
        row.document = o.plan.task == FleetTask::Read ? saved[index] : o.document;
        // A read logs the checksum of what came from this radio, even if its file could not be
        // written. A write logs the one checksum of the image meant for all radios.
        row.checksum = o.plan.task == FleetTask::Read
                           ? (radio.radioRead() ? imageChecksum(radio.radioImage()) : "")
                           : checksum;
        row.outcome = outcomeKeyword(radio.outcome());
        row.differingRows = radio.differingRows();
        row.backup = radio.backupPath();
        // A count of 12345 becomes 12.345.
        row.seconds = static_cast<double>(radio.elapsed().count()) / 1000.0;
        // An empty text means the row was added. A failed row does not stop the other radios, but
        // it turns the exit status into a failure.
        if (const std::string error = appendFleetLog(o.log, row); !error.empty()) {
            call.err << "rv47ctl: the log: " << error << '\n';
            logFailed = true;
        }
    };
    hooks.allFinished = [&] { loop.quit(); };

    // The factory gives each slot a link of its own.
    FleetRun run(
        o.plan, numbers, [lang](int) { return qtLink(lang); }, hooks);
    running = &run;
    progress = std::make_unique<FleetProgress>(call, run, o.ports);
    progress->draw(true);
    run.start();
    // start() may already have finished every radio. The quit() from allFinished would then have
    // come before exec(), where it has no effect, and the loop would wait forever.
    if (!run.allFinished())
        loop.exec();
    // Forced, since the 100 ms limit may have held back the last change.
    progress->draw(true);

    // The summary: every port with its outcome, then why the others failed.
    TextTable table;
    const bool read = o.plan.task == FleetTask::Read;
    table.addRow({text(FixedText::FleetColumnPort, lang), text(FixedText::FleetColumnOutcome, lang),
                  text(read ? FixedText::FleetColumnFile : FixedText::FleetColumnBackup, lang)});
    int good = 0;
    for (int slot = 0; slot < run.size(); ++slot) {
        const FleetRadio& radio = run.radio(slot);
        good += succeeded(radio.outcome()) ? 1 : 0;
        // Empty where no file was saved or no backup was kept; the table shows "-" for it.
        const std::string where = read ? saved[static_cast<std::size_t>(slot)] : radio.backupPath();
        table.addRow({o.ports[static_cast<std::size_t>(slot)].label,
                      outcomeText(radio.outcome(), lang), where.empty() ? "-" : where});
    }
    call.out << table.render();
    for (int slot = 0; slot < run.size(); ++slot) {
        const FleetRadio& radio = run.radio(slot);
        if (radio.reason().empty())
            continue;
        call.out << o.ports[static_cast<std::size_t>(slot)].label << ": ";
        std::string reason = radio.reason();
        // Indents the further lines of a reason: "a\nb" becomes "a\n  b". The search goes on
        // behind the three characters put in, as it would otherwise find the same line break again
        // and never end.
        for (std::size_t at = reason.find('\n'); at != std::string::npos;
             at = reason.find('\n', at + 3))
            reason.replace(at, 1, "\n  ");
        call.out << reason << '\n';
    }
    const FixedText summary = read            ? FixedText::FleetSummaryRead
                              : o.plan.verify ? FixedText::FleetSummaryWritten
                                              : FixedText::FleetSummaryWrittenUnverified;
    call.out << fillIn(text(summary, lang), {std::to_string(good), std::to_string(run.size())})
             << '\n';
    // A write leaves saved empty throughout, so the paths are looked at for a read alone.
    const bool allSaved =
        !read || std::none_of(saved.begin(), saved.end(), [](const auto& s) { return s.empty(); });
    // The count in the summary goes by the outcomes of the radios. The exit status also needs each
    // file of a read saved and each log row added.
    return good == run.size() && allSaved && !logFailed ? kExitOk : kExitFailure;
}

// The log is checked before any radio is touched.
fs::path logOf(const ParsedArgs& args) {
    const std::string log = args.option("--log", "");
    if (log.empty())
        return {};
    // Thrown as a UsageError while the arguments are still being handled, so a long run does not
    // end without its log.
    if (const WriteResult w = probeWritable(log); !w.ok)
        throw UsageError("--log: cannot write " + log + ": " + w.error);
    return log;
}

} // namespace

// Reads the arguments without opening any file, so one --ports-from is enough for the answer, even
// if its file lists a single port. From "--" on, arguments are no options and are not counted.
bool namesSeveralPorts(const std::vector<std::string>& args) {
    int ports = 0;
    for (const std::string& a : args) {
        if (a == "--")
            break;
        if (a == "--ports-from" || a.rfind("--ports-from=", 0) == 0)
            return true;
        if (a == "--port" || a.rfind("--port=", 0) == 0)
            ++ports;
    }
    return ports > 1;
}

// All that can be refused without a radio comes first: flags, ports, log and data file. The flags
// are taken out before parseArgs, which gets just the options with values.
int runFleetWrite(const Invocation& call) {
    PortArgs split = splitPorts(call.args);
    std::vector<std::string>& raw = split.rest;
    if (takeFlag(raw, "--diff"))
        throw UsageError("--diff takes one --port");
    if (takeFlag(raw, "--scan"))
        throw UsageError("--scan takes one --port: each radio of several stays on its own");
    const bool verifyAsked = takeFlag(raw, "--verify");
    const bool noVerify = takeFlag(raw, "--no-verify");
    if (verifyAsked && noVerify)
        throw UsageError("--verify and --no-verify exclude each other");
    const ParsedArgs args = parseArgs(raw, {"--retries", "--lang", "--log"}, 1);
    const std::string& source = args.positionals[0];

    FleetOptions o;
    o.ports = choosePorts(split.ports);
    o.plan.task = FleetTask::Write;
    o.plan.retries = retriesOf(args.option("--retries", "0"));
    o.plan.languageIndex = parseLanguage(args.option("--lang", "en"));
    // Verifying is the default, so --verify changes nothing but the conflict check above.
    o.plan.verify = !noVerify;
    o.log = logOf(args);
    o.document = fs::path(source).filename().string();

    if (const std::optional<std::string> error = loadDataFileImage(source, o.plan.image))
        return fail(call, *error);
    // The channel count as opening the file sets it.
    const int count = o.plan.image.settings().channelCount();
    // A count from 1 to kMaxChannels is used as it is. Zero, a negative or a larger one falls back
    // to one less than the grid rows of a fresh AppState.
    o.plan.channels = count > 0 && count <= clone::kMaxChannels ? count : AppState().gridRows - 1;
    // Done once, before runFleet, so the checksum in the log is that of the prepared image.
    clone::prepareImageForWrite(o.plan.image);
    return runFleet(call, o);
}

// Checks the folder and every target file before the run starts, so a bad one among many is found
// before time is spent on the radios.
int runFleetRead(const Invocation& call) {
    PortArgs split = splitPorts(call.args);
    std::vector<std::string>& raw = split.rest;
    if (takeFlag(raw, "--scan"))
        throw UsageError("--scan takes one --port: each radio of several stays on its own");
    if (takeFlag(raw, "--verify"))
        throw UsageError("--verify takes one --port");
    const ParsedArgs args = parseArgs(raw, {"-o", "--output", "--retries", "--lang", "--log"}, 0);
    // -o wins when both spellings are given.
    const std::string output = args.option("-o", args.option("--output", ""));
    if (output.empty())
        throw UsageError("-o FOLDER is missing (one file per radio goes there)");

    FleetOptions o;
    o.ports = choosePorts(split.ports);
    o.plan.task = FleetTask::Read;
    o.plan.retries = retriesOf(args.option("--retries", "0"));
    o.plan.languageIndex = parseLanguage(args.option("--lang", "en"));
    o.log = logOf(args);
    o.outputFolder = output;
    std::error_code ec;
    fs::create_directories(o.outputFolder, ec);
    // The result of create_directories is not asked for; this test covers a folder that was
    // already there, one just made and a plain file of that name.
    if (!fs::is_directory(o.outputFolder, ec))
        return fail(call, output + ": not a folder; no radio was read");
    std::set<fs::path> files;
    for (int slot = 0; slot < static_cast<int>(o.ports.size()); ++slot) {
        const fs::path file = outputFileOf(o, slot);
        // Different ports can still share a file name: "/dev/a/x" and "/dev/b/x" would both go to
        // "x.tw", and the second radio would replace the first.
        if (!files.insert(file).second)
            throw UsageError("two ports would be read into " + file.string());
        if (const WriteResult w = probeWritable(file); !w.ok)
            return fail(call, file.string() + ": cannot write: " + w.error + "; no radio was read");
    }
    return runFleet(call, o);
}

} // namespace rv47::ctl
