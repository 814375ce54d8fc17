#pragma once

// One read of the radio image or one write of it (a clone transfer), as a
// machine fed by events on the program's one thread: the send tick, a reply
// (the armed number of bytes has arrived), the wait tick (time-out, quiet
// window, end), the quiet limit and the user's answer to the retry question.
// It acts through the small interfaces below; the transfer window and
// rv47ctl supply them. No handler waits for the user: the question is asked
// and the machine returns; the answer comes later through answerRetry().
//
// What travels is decided by one phase and a cursor over the rows that move
// (readOrder / writeOrder):
//
//   Handshake --06--> Ident --16 bytes--> IdentAck --06--> RowRequest(row) ...
//     read:  RowRequest --20 bytes--> RowAck --06--> row kept, next row
//     write: RowRequest (the row's write message) --06--> next row
//   after the last row: EndMark (sent on the next tick), Finished.
//
// A write may verify: after its last row and before the end mark, in the
// same transfer, it reads back every row it sent (VerifyRequest, VerifyAck,
// the read's two phases) and compares each with what was sent; rows that
// differ end it as VerifyFailed, never as "Writing completed!".
//
// The read before a write knows what is about to be written. After its last
// row and before the end mark it reads again, the same way, every row whose
// reading differs from what the write will leave there (or that the write
// does not touch): the cable has no checksum, and the backup keeps only two
// readings that agree. A row read three times differently ends the read as
// VerifyFailed. A row that reads as it will be written is read back after
// the write anyway.
//
// Every fault resynchronises the line before anything else goes out:
//  - a wrong reply or a time-out: the line must be quiet for a moment, what
//    came in is discarded, and the phase's message is sent again; a failure
//    in an acknowledge phase asks for the data again (the row, or the
//    identification), so only data followed by a good Ack is kept;
//  - the reply to a repeated message is taken only after the line has been
//    quiet again: the radio may answer both copies, and a second answer that
//    is not the same bytes means the first one cannot be trusted either;
//  - data asked for again after its Ack failed is kept only when it is the
//    same as an earlier reading: a late Ack in front of a short answer adds
//    up to a reply of the right length made of the wrong bytes;
//  - a reply that starts before the radio can have heard the whole message
//    (its line time) is left over from an earlier answer.
// After seven retries: at the handshake the port scan, then the question
// "Check Connection. Retry or Cancel?".
//
// A read fills a staging copy; the document's image changes only when the
// read completes, so a cancelled read leaves it exactly as it was.

#include "link/clone_protocol.h"
#include "link/port_list.h"
#include "link/serial_line.h"
#include "model/app_state.h"
#include "model/strings.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rv47 {

/// A repeating timer with a millisecond interval.
class TransferTimer {
public:
    virtual ~TransferTimer() = default;
    virtual void setHandler(std::function<void()> onTick) = 0;
    /// (Re)starts the timer; it then ticks every intervalMs until stopped.
    virtual void start(int intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

enum class RetryAnswer { Retry, Cancel };

/// A message box's text and title, in the user's language.
struct TransferMessage {
    std::string text;
    std::string title;
    /// Why the transfer stopped ("Cause: the radio did not answer."), shown
    /// below the text; empty when there is nothing to say.
    std::string detail{};
};

/// What the user sees of a transfer: the transfer window, or rv47ctl.
class TransferUser {
public:
    virtual ~TransferUser() = default;

    virtual void setTitle(const std::string& title) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressValue(int value) = 0;
    /// "Completion percentage:  0%", "Completion percentage: 37%", ...
    virtual void setPercentText(const std::string& text) = 0;
    /// Status panel 2 of the main window ("COM3" / "通信端口3").
    virtual void setPortPanel(const std::string& text) = 0;

    /// The port cannot be opened: warning box with the system's text, OK.
    virtual void showPortError(const TransferMessage& message) = 0;
    /// Whether showPortError() only schedules its box, to open from the event
    /// loop: the machine then waits at Wait::Question until portErrorSeen().
    virtual bool showsPortErrorLater() const { return false; }
    /// "Check Connection. Retry or Cancel?": error icon, Retry and Cancel.
    /// The machine stops at Wait::Question and nothing that arrives is
    /// judged; the answer goes to CloneTransfer::answerRetry() once this
    /// call and the handler that made it have returned (the box opens from
    /// the event loop, never inside a reception handler).
    virtual void askRetry(const TransferMessage& message) = 0;
    /// "Reading completed!" / "Writing completed!": information box, title RV47.
    virtual void showCompleted(const TransferMessage& message) = 0;
    /// A write stopped after rows had gone out: the radio holds a mix of its
    /// old memory and the new one. Warning box, OK; the window closes next.
    virtual void showPartlyWritten(const TransferMessage& message) = 0;
    /// A verified write read back rows that differ from what was sent; the
    /// text names them. Error box, OK; the window closes next. Without a
    /// box of its own the user is told as of a partly written memory.
    virtual void showVerifyFailed(const TransferMessage& message) { showPartlyWritten(message); }

    /// After a completed read, before the completion box: the image
    /// holds the rows read and gridRows follows the channel-count byte (when
    /// it is 1..99). The window takes the band limits from the image, applies
    /// the row count if it differs from previousGridRows, redecodes and retitles.
    virtual void readApplied() = 0;

    /// The transfer is over (completed or cancelled): close the window. The
    /// machine does nothing more in the handler that calls this.
    virtual void closeWindow() = 0;

    /// A write stopped before any row went out: nothing was written.
    /// Information box, OK.
    virtual void showNothingWritten(const TransferMessage& message) { (void)message; }

    /// An open line broke (the cable or the device went away). The transfer
    /// goes on to the question; this is for a note only.
    virtual void lineLost(const std::string& error) { (void)error; }

    /// The port went away and a start-over waits for it to come back (an
    /// adapter that re-enumerates); empty text when the wait is over.
    virtual void waitingForPort(const std::string& text) { (void)text; }
};

/// The rows a transfer moves, in order, and the one it is at. It stops at
/// the end: advancing past the last row leaves it there.
class RowCursor {
public:
    RowCursor() = default;
    explicit RowCursor(std::vector<int> rows) : rows_(std::move(rows)) {}

    bool atEnd() const { return index_ >= rows_.size(); }
    /// The current row; only while not at the end.
    int row() const { return rows_.at(index_); }
    void advance() {
        if (!atEnd())
            ++index_;
    }
    int position() const { return static_cast<int>(index_); }
    int size() const { return static_cast<int>(rows_.size()); }
    const std::vector<int>& rows() const { return rows_; }

private:
    std::vector<int> rows_;
    std::size_t index_ = 0;
};

class CloneTransfer {
public:
    static constexpr int kRetryBudget = 7;
    static constexpr int kReplyTimeoutMs = 300;
    static constexpr int kImmediateMs = 1;
    static constexpr int kSendTickMs = 1;
    static constexpr std::chrono::milliseconds kEndMarkGrace{5};
    /// How long the line must stay silent before a retry empties it.
    static constexpr int kQuietBeforeRetryMs = 40;
    /// How long the line must stay silent after the reply to a repeated
    /// message before that reply counts. The radio answers every copy it
    /// heard, one after the other, and starts an answer within a few
    /// milliseconds of a message's last byte; 10 ms of turnaround and four
    /// byte times (4.6 ms at 9600 bit/s) more cover the gap between two of
    /// its answers, so a second answer shows up inside the window.
    static constexpr int kQuietAfterRetryMs = 15;
    /// A quiet wait gives up after this long on a line that keeps talking.
    static constexpr int kQuietWaitLimitMs = 1000;
    /// A verify difference is read again up to this many times before the
    /// radio is blamed: a row that then agrees was changed on the line.
    static constexpr int kVerifyReReads = 2;
    /// After the port went away, a start-over looks for it every so often,
    /// for this long at most: a USB adapter that re-enumerates takes a
    /// second or two to come back.
    static constexpr int kPortPollMs = 100;
    static constexpr int kPortReturnLimitMs = 5000;
    static constexpr std::string_view kLineSettings = "9600,N,8,2";
    /// The bar's length while a read's channel count is not yet known.
    static constexpr int kReadProgressMaximum = 108;

    /// VerifyFailed: a verified write went through to its end mark, but rows
    /// read back differ from what was sent (mismatchedRows()); or a read
    /// before a write read rows differently every time (the image untouched).
    enum class Outcome { Running, Completed, Cancelled, VerifyFailed };

    /// Why the last failure happened, as far as the line shows it.
    enum class Cause {
        None,
        NoAnswer,      ///< nothing came back in time
        WrongAnswer,   ///< bytes came, but not the answer (length, Ack, a reading that disagrees)
        Echo,          ///< every answer began with a copy of what was sent
        LineLost,      ///< the open line broke: hung up, unplugged
        PortNotOpened, ///< the port could not be opened
        VerifyDiffers, ///< rows read back differ from what was sent
        ReadingsDisagree, ///< rows read before a write never read the same twice
    };

    /// What a transfer does besides the plain read or write; set before start().
    struct Options {
        /// Write: read back every row sent, after the last one and before the
        /// end mark, and compare it with what was sent.
        bool verify = false;
        /// Read: the rows read go into this image instead of the document's;
        /// no completion box, nothing redecoded (the look at the radio that
        /// comes before a write). Rows not read keep what the image held.
        RadioImage* readInto = nullptr;
        /// Read before a write: the image about to be written with
        /// writingChannels channel rows. Rows whose reading differs from what
        /// the write leaves there are read again before the end mark.
        const RadioImage* writing = nullptr;
        int writingChannels = 0;
    };

    /// What travels now. Row phases take their row from the cursor; another
    /// pass over the rows (reading back what a write sent, or reading before
    /// a write) fits in as one more pair of row phases with a fresh cursor.
    enum class Phase {
        Handshake,  ///< "QP-RV47", answered by an Ack
        Ident,      ///< 02, answered by 16 bytes (byte 15 the channel count)
        IdentAck,   ///< 06 after the identification, answered by an Ack
        RowRequest, ///< read: 52 hi lo 10, answered by 20 bytes; write: the row, answered by an Ack
        RowAck,     ///< read: 06 after a row's data, answered by an Ack; the row is kept then
        VerifyRequest, ///< 52 hi lo 10 for a row sent (verifying) or read again (before a
                       ///< write), answered by 20 bytes
        VerifyAck,     ///< 06 after that row's data, answered by an Ack; the row is compared then
        EndMark,       ///< 45, no answer; the port closes 5 ms later
        Finished,      ///< completed or cancelled: nothing more travels
    };

    /// What the machine is waiting for.
    enum class Wait {
        Nothing,  ///< before the start, and once finished
        Send,     ///< the phase's message goes out on the next sender tick
        Reply,    ///< the message is out: its reply, or the time-out
        Quiet,    ///< the line must fall silent (before a retry, or to confirm a reply)
        Question, ///< the retry question is out; nothing that arrives is judged until answerRetry()
        Port,     ///< the port went away: a start-over waits for it to come back
    };

    /// The state of the transfer.
    struct State {
        Phase phase = Phase::Handshake;
        Wait wait = Wait::Nothing;
        bool repeated = false; ///< the phase's message is a repeat
        bool rowsSent = false; ///< a write has sent a row: the radio's memory has changed
        int channels = 0;      ///< the channel count N
        int retries = 0;       ///< retries since the last start-over
        int scanIndex = 0;     ///< the next entry of the port list the scan tries
        int strayReplies = 0;  ///< stray replies let through before the first handshake Ack
        int startPort = 1;     ///< the port the transfer began on
    };

    /// The timers the machine runs on: the send tick, the wait (time-out,
    /// quiet window, end, port poll) and the limit of a quiet wait.
    struct Timers {
        TransferTimer& send;
        TransferTimer& wait;
        TransferTimer& quietLimit;
    };

    /// Reads or writes state.image, on port state.portNumber; writes
    /// gridRows - 1 channels. The machine installs its handlers on the line
    /// and the timers and removes them when destroyed.
    CloneTransfer(AppState& state, clone::Direction direction, SerialLine& line, Timers timers,
                  PortList& ports, TransferUser& user);
    ~CloneTransfer();
    CloneTransfer(const CloneTransfer&) = delete;
    CloneTransfer& operator=(const CloneTransfer&) = delete;

    /// Before start().
    void setOptions(const Options& options) { options_ = options; }
    const Options& options() const { return options_; }

    /// The window opens: title, progress, counters, then openAndStart().
    void start();
    /// (Re)opens the port and starts over at the handshake.
    void openAndStart();
    /// Sends the phase's message when one is due.
    void onSendTick();
    /// Judges and uses a reply of the armed length.
    void onReply(std::span<const std::uint8_t> reply, std::chrono::microseconds sinceSend);
    /// Time-out, quiet-window, port-poll and end handling.
    void onWaitTick();
    /// A quiet wait lasted too long.
    void onQuietLimit();
    /// The user's answer to the retry question; ignored unless the machine
    /// waits for one (Wait::Question).
    void answerRetry(RetryAnswer answer);
    /// The box of a port that could not be opened was closed: the scan moves
    /// on, or the question comes (when the user showsPortErrorLater()).
    void portErrorSeen();
    /// The open line broke: no retry on it; the scan (at the handshake) or the question follows.
    void lineFailed(const std::string& error);
    /// The window closes: timers stopped, port closed. A running transfer counts as cancelled.
    void shutdown();

    Outcome outcome() const { return outcome_; }
    const State& state() const { return st_; }
    const RowCursor& cursor() const { return cursor_; }
    int progressMaximum() const { return progressMaximum_; }
    int progressValue() const { return progressValue_; }
    /// A write that did not complete after rows had gone out.
    bool partlyWritten() const;
    /// A write stopped after every row was acknowledged: verified, while
    /// reading them back (whether the radio holds them is not known); plain,
    /// before its end mark.
    bool unverified() const;
    /// Rows a verified write read back differently from what it sent, or a
    /// read before a write never read the same twice, in the order they
    /// travelled.
    const std::vector<int>& mismatchedRows() const { return mismatched_; }
    /// A write that stopped with rows acknowledged and rows that never went
    /// out: the radio surely holds a mix. partlyWritten() without this: the
    /// radio may hold one (a row went out and its Ack never came).
    bool partlyWrittenKnown() const;
    /// A write that stopped before any row went out.
    bool nothingWritten() const;
    /// Rows read back differently from what was sent that agreed when read
    /// again; read before a write: rows whose readings were not all the same.
    int lineErrors() const { return lineErrors_; }
    /// Why the transfer did not complete: the last failure's cause (None
    /// before any failure and once completed).
    Cause cause() const;
    /// The cause as a clause in the user's language ("the radio did not answer").
    std::string causeText() const;

private:
    /// What a phase sends.
    enum class Outgoing { Handshake, IdentRequest, Ack, ReadRequest, WriteRow, EndMark };
    using Reply = std::span<const std::uint8_t>;
    /// A phase's whole rule: its message, the answer it takes (replyLength
    /// bytes, or an Ack), the phase a good answer leads to, and what that
    /// answer does on the way: it may change the next phase (the rows end,
    /// a row is read again) or fail (false; the failure is handled then).
    struct PhaseRule {
        Outgoing message;
        int replyLength; ///< 0: nothing answers
        bool replyIsAck;
        Phase next;
        bool (CloneTransfer::*onAnswer)(Reply reply, Phase& next) = nullptr;
        bool straysFirst = false; ///< stray bytes before the Ack are let through
    };
    enum class QuietPurpose { BeforeRetry, ConfirmReply };

    std::string localized(FixedText which) const;
    std::string percentWord() const;
    std::string percentText() const;
    void resetProgress();
    void advanceProgress();
    void restartAtHandshake();
    void moveOnAfterPortError();
    const PhaseRule& rule() const;
    clone::Bytes bytesOf(Outgoing message) const;
    void sendWhenDue();
    void sendNow();
    bool cameTooSoon(std::chrono::microseconds sinceSend) const;
    void take(std::span<const std::uint8_t> reply);
    bool agreesWithAnEarlierReading(const clone::Bytes& reading);
    void moveOn();
    void fail(Cause why);
    void judgeEcho();
    bool echoes() const;
    std::string causeLine() const;
    std::string lineErrorsText() const;
    void awaitPort();
    void pollPort();
    void startQuiet(QuietPurpose purpose, std::span<const std::uint8_t> reply = {});
    int quietWindowMs() const;
    void quietByte(std::span<const std::uint8_t> bytes);
    void quietWindowEnded();
    void quietWaitTooLong();
    bool scanNextPort();
    void askRetry();
    void cancel();
    void complete();
    void stopAll();
    bool verifying() const;
    Phase afterLastRow();
    std::vector<int> rowsToReadAgain() const;
    bool keepIdentCount(Reply reply, Phase& next);
    bool startRows(Reply reply, Phase& next);
    bool holdRow(Reply reply, Phase& next);
    bool keepRow(Reply reply, Phase& next);
    bool rowWritten(Reply reply, Phase& next);
    bool compareRow(Reply reply, Phase& next);
    bool judgeReadingAgain(Reply reply, Phase& next);

    AppState& app_;
    SerialLine& line_;
    TransferTimer& sendTimer_;
    TransferTimer& waitTimer_;
    TransferTimer& quietLimitTimer_;
    PortList& ports_;
    TransferUser& user_;

    const clone::Direction direction_;
    State st_;
    RowCursor cursor_;
    RadioImage staging_;                 // rows kept by a read, until it completes
    clone::Bytes pendingRow_;            // a read row's data, until the Ack after it succeeds
    int pendingChannels_ = 0;            // a read's channel count, until the Ack after it succeeds
    std::uint8_t pendingCount_ = 0;      // the identification's count byte, as it came
    std::vector<clone::Bytes> readings_; // earlier readings of the data now asked for again
    int sentLength_ = 0;                 // bytes of the message last sent
    QuietPurpose quietPurpose_ = QuietPurpose::BeforeRetry;
    clone::Bytes heldReply_;  // the reply to a repeat, until the line has been quiet
    clone::Bytes extraBytes_; // what arrived after it
    int progressMaximum_ = 0;
    int progressValue_ = 0;
    Outcome outcome_ = Outcome::Running;
    Options options_;
    std::vector<int> mismatched_; // rows read back differently, this pass
    bool rowsDone_ = false;       // a write's every row acknowledged, this attempt
    int reReads_ = 0;             // readings of the current verify row after a difference
    clone::Bytes otherReading_;   // a row read before a write: a reading unlike the first
    int lineErrors_ = 0;          // verify rows that agreed when read again
    int furthestSent_ = 0;        // write rows that have gone out, furthest attempt
    bool anyAcked_ = false;       // a write row was acknowledged: the radio stored it
    Cause cause_ = Cause::None;   // of the last failure
    std::string portError_;       // the system's text when the port could not be opened
    bool portFailed_ = false;     // the time-out pending is an open that failed
    bool portErrorOut_ = false;   // its box is up; portErrorSeen() goes on
    bool portGone_ = false;       // the line broke; a start-over waits for the port
    int portPolls_ = 0;
    clone::Bytes lastSent_; // the message last sent
    clone::Bytes heard_;    // what came in since then
    int answered_ = 0;      // messages (not Acks) that had bytes come back
    int echoed_ = 0;        // of them, those whose bytes began with a copy of the message
};

} // namespace rv47
