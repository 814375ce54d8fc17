// read and write: the clone transfer with a radio, from the command line.
// The same transfer machine as the transfer window, over the same serial
// line; this file is its user: a progress line, and answers to the retry
// question given by --retries (and, on a terminal, by the user).

#include "command.h"
#include "fleet_command.h"
#include "input_files.h"

#include "link/clone_protocol.h"
#include "link/clone_transfer.h"
#include "link/port_list_qt.h"
#include "link/serial_line_qt.h"
#include "link/write_check.h"
#include "model/app_state.h"
#include "model/image_diff.h"
#include "model/settings.h"
#include "model/strings.h"
#include "model/text_format.h"
#include "persistence/backups.h"
#include "persistence/data_file.h"
#include "persistence/qsettings_store.h"
#include "persistence/safety_settings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>

namespace rv47::ctl {

// Runs clone transfers between data files and a radio, with the terminal in place of a transfer
// window. runRead and runWrite check their arguments, pass a call that names several ports to the
// fleet commands, and otherwise use runTransfer once for each pass over the cable. runTransfer
// puts a serial line, timers and a CommandLineUser around one CloneTransfer, lets an event loop
// run until the machine closes it, and reports back in a TransferResult. A read saves its file
// only after its last pass has succeeded; a write reads the radio and compares before it sends.
// The Qt application object has to exist before the first runTransfer.
const std::string_view kReadHelp =
    "Usage: rv47ctl read --port PORT -o FILE.tw [--verify] [--retries N] [--scan]\n"
    "                    [--lang en|zh]\n"
    "\n"
    "Reads the memory of a radio on the serial port PORT and saves it as the\n"
    "data file FILE.tw. The radio's channel rows and its settings, channel maps,\n"
    "band and tuning rows are read; every other row holds the values of a new\n"
    "document. FILE.tw is written only when the read completes; one that cannot\n"
    "be written (a missing folder, a read-only file, a device or a pipe) is\n"
    "refused before the radio is read. A copy is kept in the backup folder as\n"
    "well (rv47ctl backups lists them).\n"
    "\n"
    "Options:\n"
    "  --port PORT    COM<n> as the programming software numbers the ports, or a\n"
    "                 device path such as /dev/ttyUSB0 (a relative path is taken\n"
    "                 from the working folder)\n"
    "  -o FILE.tw     the data file to write\n"
    "  --verify       read the radio a second time and compare every row; rows\n"
    "                 that differ are named and no file is written (the cable\n"
    "                 protocol has no checksum: this is the check it lacks)\n"
    "  --retries N    when the radio stops answering, start over N more times\n"
    "                 before giving up (default 0); on a terminal you are asked\n"
    "                 after that. A port that went away (an adapter that\n"
    "                 re-enumerates) is waited for, 5 s at most, before each\n"
    "                 start over\n"
    "  --scan         when the radio does not answer, try the other ports that\n"
    "                 can be a programming cable (USB serial adapters, mapped\n"
    "                 ports), none that another program holds\n"
    "  --lang en|zh   language of the messages (default en)\n"
    "\n"
    "Several radios at once: rv47ctl read --port P1 --port P2 ... -o FOLDER\n"
    "(or --ports-from FILE, one port a line) reads every radio into a file of\n"
    "its own in FOLDER, named after its port (COM33.tw, ttyUSB0.tw); --log FILE\n"
    "appends a CSV row per radio. Exit 0 only when every radio was read.\n";

// The exit statuses promised for --diff come from runWrite: troubleForDiff supplies the one for
// trouble, and the end of the diffOnly branch the other two. Text and code have to change
// together.
const std::string_view kWriteHelp =
    "Usage: rv47ctl write FILE.tw --port PORT [--diff] [--no-verify] [--retries N]\n"
    "                     [--scan] [--lang en|zh]\n"
    "\n"
    "Writes the data file FILE.tw to a radio on the serial port PORT: the\n"
    "file's channel rows (as many as its channel count; 16 when the count is not\n"
    "1..99) and its settings, channel maps, band and tuning rows. As the\n"
    "programming software does, the tuning block is marked and the channel\n"
    "count copied into row 102 before the write; the file itself is not\n"
    "changed. A write that stops says why, and whether the radio holds a partly\n"
    "written memory (rows acknowledged, rows never sent), may hold one (a row\n"
    "went out and its Ack never came) or holds what it held (no row went out),\n"
    "and exits with status 1.\n"
    "\n"
    "The radio is read first: what it held is kept in the backup folder\n"
    "(rv47ctl backups lists them) before anything is written; rows the write\n"
    "changes are read twice, so the backup holds no byte the line changed (a\n"
    "row whose readings never agree stops it, nothing written). After the last\n"
    "row, in the same transfer, every row written is read back and compared\n"
    "with what was sent; rows that differ are named and the write fails\n"
    "(exit 1), since the cable protocol has no checksum of its own.\n"
    "\n"
    "Options:\n"
    "  --diff         read the radio, keep the backup and print what the write\n"
    "                 would change (as rv47ctl diff does), then stop without\n"
    "                 writing; exit 0 when the radio already holds the file, 1\n"
    "                 when the write would change it, 2 when it went wrong\n"
    "  --verify       read back and compare the rows written (the default)\n"
    "  --no-verify    do not: the write takes about half the time, and a row\n"
    "                 the radio stored wrongly goes unnoticed\n"
    "  --port PORT    COM<n> or a device path such as /dev/ttyUSB0 (a relative\n"
    "                 path is taken from the working folder)\n"
    "  --retries N    when the radio stops answering, start over N more times\n"
    "                 before giving up (default 0); on a terminal you are asked\n"
    "                 after that. A port that went away (an adapter that\n"
    "                 re-enumerates) is waited for, 5 s at most, before each\n"
    "                 start over\n"
    "  --scan         when the radio does not answer, try the other ports that\n"
    "                 can be a programming cable (USB serial adapters, mapped\n"
    "                 ports), none that another program holds\n"
    "  --lang en|zh   language of the messages (default en)\n"
    "\n"
    "Several radios at once: rv47ctl write FILE.tw --port P1 --port P2 ... (or\n"
    "--ports-from FILE, one port a line; # starts a comment) gives every radio\n"
    "the whole write above on its own: its read and backup, the write and the\n"
    "read-back, its own retries and outcome. A radio whose model text or band\n"
    "limits are not the file's is not written. One line per port shows each\n"
    "radio's progress; the summary names every port with its outcome.\n"
    "  --log FILE     append one CSV row per radio: time, port, adapter, model,\n"
    "                 channels, document, checksum, outcome, differing rows,\n"
    "                 backup, seconds\n"
    "Exit 0 only when every radio was written and verified, otherwise 1.\n";

namespace {

// The index is also tested directly further down: answer() leaves out a space after the cause when
// it is 1.
int languageOf(const std::string& lang) {
    if (lang == "en")
        return 0;
    if (lang == "zh")
        return 1;
    throw UsageError("--lang takes en or zh, not '" + lang + "'");
}

} // namespace

// Four digits at most means 0 to 9999, which std::stoi can always hold. A sign or a blank, as in
// "-1", is refused as a usage error.
int retriesOf(const std::string& text) {
    if (text.empty() || text.size() > 4 || !allDigits(text))
        throw UsageError("--retries takes a number, not '" + text + "'");
    return std::stoi(text);
}

// COM<n> (any case) or a device path. A path is opened as given, relative
// to the working folder, and messages name it as it was typed.
PortChoice portOf(const std::string& text) {
    // More than three characters are needed, so a bare "COM" is not taken as a numbered port and
    // goes on to the path test below.
    if (text.size() > 3 && (text.compare(0, 3, "COM") == 0 || text.compare(0, 3, "com") == 0) &&
        allDigits(std::string_view(text).substr(3))) {
        const auto n = portNumberFromText(text);
        if (!n || *n == 0)
            throw UsageError("no such port " + text);
        // The label is built again from the number, so messages use the form portName gives and
        // not the typed one.
        return {*n, portName(*n)};
    }
    const QString path = QString::fromStdString(text);
    // A word without a slash passes only if such a file exists in the working folder, which
    // catches a mistyped port name early. A text with a slash goes through even when the device is
    // not there yet; opening it is left to the transfer.
    if (text.find('/') == std::string::npos && !QFileInfo::exists(path))
        throw UsageError("--port takes COM<n> or a device path, not '" + text + "'");
    // The number is looked up by absolute path, so the result does not depend on how the path was
    // typed. Zero means that no number could be given to it.
    const int n = portNumberForDevice(QFileInfo(path).absoluteFilePath());
    if (n == 0)
        throw UsageError("no free port number for " + text);
    return {n, text};
}

// The flags that take no value, taken out before the options are parsed.
bool takeFlag(std::vector<std::string>& args, std::string_view flag) {
    // The search stops at "--", so a data file that is named like a flag can still be given after
    // it. When there is no "--", end is the end of the list and the test for a missing flag works
    // the same way.
    const auto end = std::find(args.begin(), args.end(), "--");
    const auto it = std::find(args.begin(), end, flag);
    if (it == end)
        return false;
    args.erase(it);
    return true;
}

namespace {

/// The scan only with --scan: otherwise the machine is told of no ports.
class NoPorts : public PortList {
public:
    std::vector<std::string> listPorts() override { return {std::string()}; }
};

// Turns the callbacks of the transfer machine into text: a bar redrawn in place on a terminal,
// plain lines elsewhere. It also remembers what has been said, so that runTransfer does not tell
// the user the same thing twice. The call, the state and the loop are held by reference and must
// outlive it.
class CommandLineUser : public TransferUser {
public:
    CommandLineUser(const Invocation& call, const AppState& state, const PortChoice& port,
                    int retries, QEventLoop& loop, bool announce)
        : call_(call), state_(state), port_(port), retriesGiven_(retries), retriesLeft_(retries),
          loop_(loop), announce_(announce), tty_(isatty(STDERR_FILENO) == 1),
          askUser_(isatty(STDIN_FILENO) == 1 && tty_) {}

    int retriesUsed() const { return retriesUsed_; }
    bool gaveUp() const { return gaveUp_; }
    bool toldPartlyWritten() const { return toldPartlyWritten_; }
    const std::string& portError() const { return portError_; }

    /// The port in use, as the user named it (a port the scan tried by its number).
    std::string portLabel() const {
        return state_.portNumber == port_.number ? port_.label : portName(state_.portNumber);
    }

    void setTitle(const std::string& title) override { title_ = title; }
    void setProgressMaximum(int maximum) override {
        maximum_ = maximum;
        draw();
    }
    void setProgressValue(int value) override {
        value_ = value;
        draw();
    }
    // Uses the value of the latest setProgressValue, so the text has to arrive after it. With a
    // maximum of 120, values 12 to 23 all give tenth 1, and the text is printed for the first of
    // them only. A value of 0 prints nothing but sets lastTenth_ back, so a transfer that starts
    // over reports its tenths again. On a terminal the text waits for the next draw().
    void setPercentText(const std::string& text) override {
        percentText_ = text;
        if (tty_)
            return;
        // Plain lines for a log: every tenth of the bar, and the end.
        const int tenth = maximum_ > 0 ? value_ * 10 / maximum_ : 0;
        if (value_ > 0 && tenth != lastTenth_)
            call_.err << text << '\n';
        lastTenth_ = tenth;
    }
    void setPortPanel(const std::string& text) override {
        if (gaveUp_)
            return; // the port goes back to the one given
        endLine();
        call_.err << "rv47ctl: "
                  << fillIn(rv47::text(FixedText::ToolTrying, state_.languageIndex), {text})
                  << '\n';
    }
    // The port is put in front only when the message does not name it already, so it appears once
    // in the line.
    void showPortError(const TransferMessage& message) override {
        endLine();
        portError_ = message.text;
        const std::string port = portLabel();
        call_.err << "rv47ctl: ";
        if (message.text.find(port) == std::string::npos)
            call_.err << port << ": ";
        call_.err << message.text << '\n';
    }
    /// The machine the answers go to.
    void setTransfer(CloneTransfer* transfer) { transfer_ = transfer; }

    void askRetry(const TransferMessage& message) override {
        // From the event loop, once the handler that asked has returned: the
        // answer may wait for the user's keyboard.
        QTimer::singleShot(0, &loop_, [this, message] {
            if (transfer_)
                transfer_->answerRetry(answer(message));
        });
    }
    RetryAnswer answer(const TransferMessage& message) {
        endLine();
        // Automatic retries are used up before the keyboard is asked. With --retries 2 the first
        // two questions print 1 of 2 and 2 of 2, and the third falls through to the prompt, or to
        // Cancel when there is no terminal.
        if (retriesLeft_ > 0) {
            // --retries answers the question: say what happens, not what nobody is asked.
            --retriesLeft_;
            ++retriesUsed_;
            // Why first: "Cause: the radio did not answer. Retrying (1 of 2)".
            call_.err << "rv47ctl: "
                      << (message.detail.empty()      ? std::string()
                          : state_.languageIndex == 1 ? message.detail // after 。 no space
                                                      : message.detail + " ")
                      << fillIn(text(FixedText::ToolRetrying, state_.languageIndex),
                                {std::to_string(retriesUsed_), std::to_string(retriesGiven_)})
                      << '\n';
            return RetryAnswer::Retry;
        }
        if (askUser_) {
            call_.err << causeFirst(message) << " [r/C] " << std::flush;
            std::string answer;
            // Cancel is the default: end of input, an empty line or any first letter other than r
            // or R ends the transfer. The event loop stands still while getline waits.
            if (std::getline(std::cin, answer) && !answer.empty() &&
                (answer[0] == 'r' || answer[0] == 'R')) {
                ++retriesUsed_;
                return RetryAnswer::Retry;
            }
        }
        // Set before the answer goes back to the machine, because setPortPanel looks at it to stay
        // silent while the given port is restored.
        gaveUp_ = true;
        return RetryAnswer::Cancel;
    }
    // announce_ holds back only the line on the output stream. A detail is still printed on the
    // error stream, even for the silent first read of a write.
    void showCompleted(const TransferMessage& message) override {
        endLine();
        if (announce_)
            call_.out << message.text << '\n';
        if (!message.detail.empty())
            call_.err << "rv47ctl: " << message.detail << '\n';
    }
    void showVerifyFailed(const TransferMessage& message) override {
        endLine();
        call_.err << "rv47ctl: " << message.text << '\n';
        if (!message.detail.empty()) // the cause, or the rows the line changed
            call_.err << "rv47ctl: " << message.detail << '\n';
        toldVerifyFailed_ = true;
    }
    bool toldVerifyFailed() const { return toldVerifyFailed_; }
    void showPartlyWritten(const TransferMessage& message) override {
        endLine();
        call_.err << "rv47ctl: " << message.text << '\n';
        toldPartlyWritten_ = true;
    }
    void showNothingWritten(const TransferMessage& message) override {
        endLine();
        call_.err << "rv47ctl: " << message.text << '\n';
        toldNothingWritten_ = true;
    }
    bool toldNothingWritten() const { return toldNothingWritten_; }
    // The text serves only as a signal here: empty means there is nothing to announce, and
    // otherwise a wording with the user's own port name is printed.
    void waitingForPort(const std::string& text) override {
        if (text.empty())
            return;
        // The port as the user named it, not by its number.
        endLine();
        call_.err << "rv47ctl: "
                  << fillIn(rv47::text(FixedText::WaitingForPort, state_.languageIndex),
                            {portLabel(), std::to_string(CloneTransfer::kPortReturnLimitMs / 1000)})
                  << '\n';
    }
    void readApplied() override {}
    // This is what lets loop.exec() in runTransfer return; a transfer that never got here would
    // keep the command waiting.
    void closeWindow() override { loop_.quit(); }
    // The cause follows in the language asked for; the system's text of the
    // broken line ("Inappropriate ioctl for device") would only mislead.
    void lineLost(const std::string&) override {}

private:
    // "the radio did not answer. Check Connection. Retry or Cancel?"
    static std::string causeFirst(const TransferMessage& message) {
        return message.detail.empty() ? message.text : message.detail + " " + message.text;
    }

    // The maximum is the divisor of the bar, so nothing is drawn before a positive one is known.
    void draw() {
        if (!tty_ || maximum_ <= 0)
            return;
        constexpr int kWidth = 30;
        // Value 40 of 120 gives 10 hashes and 20 dots. The clamp keeps both counts from going
        // below zero, which the casts to size_t would turn into huge string lengths.
        const int filled = std::clamp(value_ * kWidth / maximum_, 0, kWidth);
        // The carriage return draws over the previous bar, and the three blanks at the end cover
        // what a slightly longer percent text left behind.
        call_.err << '\r' << title_ << " " << portLabel() << " ["
                  << std::string(static_cast<std::size_t>(filled), '#')
                  << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] "
                  << percentText_ << "   " << std::flush;
        lineOpen_ = true;
    }
    // Every message calls this first, since the bar leaves the cursor at its end and the text
    // would otherwise run on in the same line. Away from a terminal no bar is drawn, so it does
    // nothing.
    void endLine() {
        if (lineOpen_)
            call_.err << '\n';
        lineOpen_ = false;
    }

    const Invocation& call_;
    // Read afresh for each label, because the port number in the state can move to another port
    // during a scan.
    const AppState& state_;
    PortChoice port_;
    // Stays at the number given, as the total in the retry message, while retriesLeft_ counts
    // down.
    int retriesGiven_;
    int retriesLeft_;
    int retriesUsed_ = 0;
    QEventLoop& loop_;
    CloneTransfer* transfer_ = nullptr;
    bool announce_;
    bool toldVerifyFailed_ = false;
    // Has to stay declared ahead of askUser_, whose initializer reads it: members are initialized
    // in the order of their declaration, whatever the constructor's list says.
    bool tty_;
    bool askUser_;
    bool lineOpen_ = false;
    bool gaveUp_ = false;
    bool toldPartlyWritten_ = false;
    bool toldNothingWritten_ = false;
    std::string title_;
    std::string percentText_;
    std::string portError_;
    int maximum_ = 0;
    int value_ = 0;
    int lastTenth_ = 0;
};

// What one run needs to know. It is a plain value, so runWrite can change a copy for its first
// read without touching the options of the write that follows. The pointers inside machine are
// copied as pointers, and what they refer to must live until the run is over.
struct TransferOptions {
    PortChoice port;
    int retries = 0;
    bool scan = false;
    int language = 0;
    bool announceCompletion = true; ///< "Reading completed!" on stdout
    CloneTransfer::Options machine; ///< verify, or the image a read fills
};

/// The event loop's application object, once for the whole command.
class CoreApplication {
public:
    CoreApplication() : app_(argc_, argv_) {}

private:
    // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so both
    // are static and not locals of the constructor. The name is an array because argv needs
    // writable characters.
    static inline int argc_ = 1;
    static inline char name_[] = "rv47ctl";
    static inline char* argv_[] = {name_, nullptr};
    QCoreApplication app_;
};

// The reason is empty after a completed run. When told is set, the details are already on the
// error stream, and a caller may return its status without another message.
struct TransferResult {
    bool completed = false;
    std::string why;   // when it did not complete
    int channels = 0;  // the channel count that travelled
    bool told = false; // the user has been told why already
};

// Runs one transfer of state.image on the options' port.
TransferResult runTransfer(const Invocation& call, AppState& state, clone::Direction direction,
                           const TransferOptions& o) {
    // The state keeps the port number in a byte, so it has to fit. portLabel() and the scan test
    // in runWrite compare this byte with the number in the options to see whether the port has
    // changed.
    state.portNumber = static_cast<std::uint8_t>(o.port.number);
    state.languageIndex = o.language;

    QEventLoop loop;
    QtSerialLine line;
    line.setLanguageIndex(o.language);
    QtTransferTimer sendTimer;
    QtTransferTimer waitTimer;
    QtTransferTimer quietLimitTimer;
    CablePortList allPorts(o.language);
    NoPorts noPorts;
    CommandLineUser user(call, state, o.port, o.retries, loop, o.announceCompletion);
    // Declared after the line, the timers, the port lists and the user it works with, so it is
    // destroyed before any of them.
    CloneTransfer transfer(state, direction, line, {sendTimer, waitTimer, quietLimitTimer},
                           o.scan ? static_cast<PortList&>(allPorts) : noPorts, user);
    // The user is needed to construct the machine, so the link back is made afterwards. It must be
    // there before start(), as askRetry drops its answer while the pointer is null.
    user.setTransfer(&transfer);
    transfer.setOptions(o.machine);
    transfer.start();
    // A transfer can be over before start() returns. The quit() it caused has no effect on a loop
    // that is not running yet, and exec() would then wait with nothing left to end it.
    if (transfer.outcome() == CloneTransfer::Outcome::Running)
        loop.exec();
    transfer.shutdown();

    TransferResult result;
    result.channels = transfer.state().channels;
    result.completed = transfer.outcome() == CloneTransfer::Outcome::Completed;
    if (result.completed)
        return result;
    // Tested ahead of the verify case, whose general text would hide the rows named here. told
    // stays false, so the caller prints this reason.
    if (transfer.cause() == CloneTransfer::Cause::ReadingsDisagree) {
        result.why = transfer.causeText(); // the rows, and that the line changed them
        return result;
    }
    // Either sign is enough, the final outcome or the message already shown. runWrite adds no line
    // of its own after this, since showVerifyFailed has printed the cause.
    if (transfer.outcome() == CloneTransfer::Outcome::VerifyFailed || user.toldVerifyFailed()) {
        result.why = text(FixedText::ToolWhyVerify, o.language);
        result.told = true;
        return result;
    }
    // The warning is given here only if the machine did not have it shown during the run. Its
    // wording depends on whether a partly written memory is certain or merely possible.
    if (transfer.partlyWritten() && !user.toldPartlyWritten())
        user.showPartlyWritten(
            {text(transfer.partlyWrittenKnown() ? FixedText::ClonePartlyWritten
                                                : FixedText::ClonePartlyWrittenMaybe,
                  o.language),
             ""});
    result.why = transfer.causeText();
    // A run can end without a cause text, and the final message would then have an empty reason;
    // no answer from the radio is the reason given in that case.
    if (result.why.empty())
        result.why = text(FixedText::ToolWhyNoAnswer, o.language);
    if (transfer.nothingWritten())
        result.why += text(FixedText::ToolNothingWrittenToRadio, o.language);
    return result;
}

// The scan flag comes in separately because takeFlag has already removed it from the arguments.
// announceCompletion and machine keep their defaults, which the callers adjust to what they are
// about to do.
TransferOptions transferOptions(const ParsedArgs& args, bool scan) {
    TransferOptions o;
    const std::string port = args.option("--port", "");
    // An option left out and one given as an empty text both arrive here as "", and both are
    // refused.
    if (port.empty())
        throw UsageError("--port is missing");
    o.port = portOf(port);
    o.retries = retriesOf(args.option("--retries", "0"));
    o.scan = scan;
    o.language = languageOf(args.option("--lang", "en"));
    return o;
}

// Names the port by the label in the options, which is why runWrite updates that label when the
// scan has found the radio elsewhere.
int givenUp(const Invocation& call, const TransferOptions& o, FixedText what,
            const std::string& why) {
    return fail(call, fillIn(text(FixedText::ToolGivenUp, o.language),
                             {text(what, o.language), o.port.label, why}));
}

// "; nothing written" in the language of the command.
std::string nothingWritten(const TransferOptions& o) {
    return text(FixedText::ToolNothingWritten, o.language);
}

// write --diff says what went wrong apart from "they differ" (exit 1).
int troubleForDiff(const Invocation& call, const std::string& why) {
    call.err << "rv47ctl: " << why << '\n';
    return kExitUsage;
}

// Every memory read from a radio is kept in the backup folder as well.
void keepBackup(const Invocation& call, const RadioImage& image, int lang) {
    QSettingsStore preferences;
    // The number of backups to keep comes from the stored preferences. A failure is printed and
    // not returned, so the callers carry on either way.
    const BackupResult backup =
        saveBackup(defaultBackupFolder(), image, readSafetySettings(preferences).retention,
                   std::time(nullptr));
    if (!backup.ok)
        call.err << "rv47ctl: " << fillIn(text(FixedText::ToolNoBackup, lang), {backup.error})
                 << '\n';
}

// Rows the read starts from: the radio does not send them, so they keep the
// values of a new document.
AppState newDocumentForRead() {
    AppState state;
    state.image.settings().set(Setting::ChannelCount,
                               static_cast<std::uint8_t>(state.channelCount()));
    setImageDefaults(state);
    return state;
}

// "CH. 4, the settings": what the rows of the two images that differ hold.
std::string differingRows(const RadioImage& a, const RadioImage& b, const std::vector<int>& rows,
                          int lang) {
    // Only the rows listed are compared, byte by byte; a difference in any other row goes
    // unmentioned. runRead takes an empty result to mean that both images agree.
    std::vector<int> differ;
    for (int r : rows)
        if (!std::equal(a.row(r).begin(), a.row(r).end(), b.row(r).begin()))
            differ.push_back(r);
    return rowNames(differ, lang);
}

} // namespace

// Everything that can be refused without the radio is checked first: arguments, then the output
// file. After that come the first read, its backup, the optional second read and, last, the file.
// Each failure in between returns early and leaves the file unwritten.
int runRead(const Invocation& call) {
    if (namesSeveralPorts(call.args))
        return runFleetRead(call);
    // takeFlag erases what it finds, so it works on a copy; the call itself is const.
    std::vector<std::string> raw = call.args;
    const bool scan = takeFlag(raw, "--scan");
    const bool verify = takeFlag(raw, "--verify");
    const ParsedArgs args = parseArgs(raw, {"--port", "-o", "--output", "--retries", "--lang"}, 0);
    // When both spellings are given, -o wins over --output.
    const std::string output = args.option("-o", args.option("--output", ""));
    if (output.empty())
        throw UsageError("-o FILE.tw is missing");
    TransferOptions options = transferOptions(args, scan);
    // With --verify the read is complete only once both reads agree.
    options.announceCompletion = !verify;
    // A file that cannot be written is found out now, not after the radio
    // has been read.
    if (const WriteResult writable = probeWritable(output); !writable.ok)
        return fail(call, visibleText(output) + ": " +
                              fillIn(text(FixedText::ToolCannotWriteNotRead, options.language),
                                     {writeFailureReason(writable, options.language)}));
    // Created once the cheap checks are done and kept to the end of the function, because both
    // reads need it for their event loops and timers.
    const CoreApplication app;

    AppState state = newDocumentForRead();
    const TransferResult first = runTransfer(call, state, clone::Direction::Read, options);
    if (!first.completed)
        return givenUp(call, options, FixedText::ToolWhatRead, first.why + nothingWritten(options));
    // Comes before the second read, so the backup is there even when verifying fails and no data
    // file is written.
    keepBackup(call, state.image, options.language);
    if (verify) {
        // The second read also starts from a new document and not from the first result, so a row
        // cannot seem to agree just because it was carried over.
        AppState again = newDocumentForRead();
        const TransferResult second = runTransfer(call, again, clone::Direction::Read, options);
        if (!second.completed)
            return givenUp(call, options, FixedText::ToolWhatSecondRead,
                           second.why + nothingWritten(options));
        // The rows compared below are chosen by the first count. Had the radio reported 16
        // channels and then 20, the extra ones would never be looked at, so unequal counts end the
        // command here.
        if (second.channels != first.channels)
            return fail(call,
                        fillIn(text(FixedText::ToolChannelsDiffer, options.language),
                               {std::to_string(first.channels), std::to_string(second.channels)}) +
                            nothingWritten(options));
        const std::string differ = differingRows(
            state.image, again.image, clone::readOrder(first.channels), options.language);
        if (!differ.empty())
            return fail(call, fillIn(text(FixedText::ToolReadsDiffer, options.language), {differ}) +
                                  nothingWritten(options));
        call.out << text(FixedText::ReadingCompleted, options.language) << '\n'
                 << text(FixedText::ToolReadsAgree, options.language) << '\n';
    }
    // The early probe does not settle this, as the disk may have filled up or the folder gone
    // while the radio was being read. With --verify it is the first read that is saved.
    const WriteResult written = writeDataFile(output, state.image);
    if (!written.ok)
        return fail(call, visibleText(output) + ": " +
                              fillIn(text(FixedText::ToolCannotWrite, options.language),
                                     {writeFailureReason(written, options.language)}));
    return kExitOk;
}

// Two transfers are made on separate states: look belongs to the read of the radio and state holds
// the document to send. Between them come the backup and the comparison, and --diff stops there.
int runWrite(const Invocation& call) {
    if (namesSeveralPorts(call.args))
        return runFleetWrite(call);
    std::vector<std::string> raw = call.args;
    const bool scan = takeFlag(raw, "--scan");
    const bool diffOnly = takeFlag(raw, "--diff");
    // Verifying is the default, so this flag changes nothing by itself. It is taken out to keep it
    // from parseArgs and to catch the contradiction with --no-verify.
    const bool verifyAsked = takeFlag(raw, "--verify");
    const bool noVerify = takeFlag(raw, "--no-verify");
    if (verifyAsked && noVerify)
        throw UsageError("--verify and --no-verify exclude each other");
    const ParsedArgs args = parseArgs(raw, {"--port", "--retries", "--lang"}, 1);
    const std::string& source = args.positionals[0];
    TransferOptions options = transferOptions(args, scan);

    AppState state;
    if (const std::optional<std::string> error =
            loadDataFileImage(source, state.image, options.language))
        return diffOnly ? troubleForDiff(call, *error) : fail(call, *error);
    // The channel count as opening the file sets it.
    const int count = state.image.settings().channelCount();
    // The extra row is the header: a count of 20 gives 21 grid rows. A count out of range leaves
    // the grid of a new document as it is. This is done before prepareImageForWrite changes the
    // image the count is read from.
    if (count > 0 && count <= clone::kMaxChannels)
        state.gridRows = count + 1;
    clone::prepareImageForWrite(state.image);
    const CoreApplication app;

    // What the radio holds now: kept as a backup, and what the write is
    // compared with. The document is not touched by it. Rows the write
    // changes are read twice: the backup holds no byte the line changed.
    const int channels = std::clamp(state.channelCount(), 0, clone::kMaxChannels);
    AppState look = newDocumentForRead();
    RadioImage radio = look.image;
    TransferOptions first = options;
    first.announceCompletion = false;
    // The machine gets pointers to locals of this function, which stay alive through the call. The
    // image to be written must already be prepared, since it decides which rows count as changed
    // and are read twice.
    first.machine.readInto = &radio;
    first.machine.writing = &state.image;
    first.machine.writingChannels = channels;
    const TransferResult read = runTransfer(call, look, clone::Direction::Read, first);
    if (!read.completed) {
        const std::string why =
            fillIn(text(FixedText::ToolReadBeforeWrite, options.language), {read.why}) +
            text(FixedText::ToolNothingWrittenToRadio, options.language);
        // With --diff the failure status is reserved for a radio that differs, so trouble gets
        // another one and scripts can tell them apart.
        return diffOnly ? troubleForDiff(call, why) : fail(call, why);
    }
    // Placed ahead of the --diff exit, so a mere comparison leaves a backup too.
    keepBackup(call, radio, options.language);

    // The radio is compared with what it would hold after the write and not with the file itself.
    // Rows that the write does not send are thus not reported as changes.
    const ImageDiff diff =
        diffImages(radio, clone::radioAfterWrite(radio, state.image, channels), options.language);
    if (diffOnly) {
        if (diff.same())
            call.out << text(FixedText::DiffRadioHoldsThis, options.language) << '\n';
        for (const std::string& line : diffLines(diff, options.language))
            call.out << line << '\n';
        return diff.same() ? kExitOk : kExitFailure;
    }

    // Verify by default: the cable has no checksum, and a row stored wrongly
    // is otherwise reported as written.
    options.machine.verify = !noVerify;
    // The write starts straight on the port where the radio answered and does not try the silent
    // one again. The label changes with the number so that a later failure names the right port.
    if (look.portNumber != options.port.number) { // the scan found the radio elsewhere
        options.port.number = look.portNumber;
        options.port.label = portName(look.portNumber);
    }
    const TransferResult result = runTransfer(call, state, clone::Direction::Write, options);
    if (!result.completed)
        return result.told ? kExitFailure
                           : givenUp(call, options, FixedText::ToolWhatWrite, result.why);
    return kExitOk;
}

} // namespace rv47::ctl
