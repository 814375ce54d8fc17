#pragma once

// One read of the radio image or one write of it (a clone transfer), as a
// machine fed by three events on the program's one thread: the sender tick
// (tmrSend), a reply (the armed number of bytes has arrived) and the time-out
// tick (tmrOvertime). It acts through the small interfaces below; the
// transfer window and rv47ctl supply them.
//
//   open port, step 0 --reply--> next step ... --> end mark, port closed,
//        ^   |                                      completion, Finished,
//        |   +--no reply 300 ms / wrong reply-->    window closed 1 ms later
//        |        retry (7 in all), then at step 0 the port scan,
//        +------- then "Check Connection. Retry or Cancel?"
//
// A read fills a staging copy; the document's image changes only when the
// read completes, so a cancelled read leaves it exactly as it was.

#include "link/clone_protocol.h"
#include "link/port_list.h"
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

/// The serial line to the radio.
///
/// The line never calls a handler from inside one of its own functions: bytes
/// and failures are delivered from the event loop, so the machine can send and
/// arm from within its handlers.
class SerialLine {
public:
    using ReceiveHandler = std::function<void(std::span<const std::uint8_t>)>;
    using FailureHandler = std::function<void(const std::string& error)>;

    virtual ~SerialLine() = default;

    /// onReceive gets exactly the armed number of bytes, each time that many
    /// are waiting; onFailure is told once when an open line breaks (the far
    /// end hung up, the device went away). The line is closed by then.
    virtual void setHandlers(ReceiveHandler onReceive, FailureHandler onFailure) = 0;

    /// Opens port "COM<portNumber>" with settings such as "9600,N,8,2" and
    /// empties both buffers. false and the system's error text when it cannot.
    virtual bool open(int portNumber, std::string_view settings, std::string& error) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;

    /// Empties both buffers. With a quiet time above zero it first waits until
    /// nothing has arrived for that long, so that a late reply cannot sit in
    /// front of the next one. Disarms the receiver.
    virtual void flush(std::chrono::milliseconds quiet) = 0;

    virtual void send(std::span<const std::uint8_t> bytes) = 0;

    /// Deliver replies of exactly count bytes from now on (0: deliver nothing).
    /// Stays armed after a delivery.
    virtual void arm(int count) = 0;

    /// Returns once every byte sent has left, plus the grace time.
    virtual void drain(std::chrono::milliseconds grace) = 0;
};

/// tmrSend or tmrOvertime: a repeating timer with a millisecond interval.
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
    /// "Check Connection. Retry or Cancel?": error icon, Retry and Cancel.
    virtual RetryAnswer askRetry(const TransferMessage& message) = 0;
    /// "Reading completed!" / "Writing completed!": information box, title RV47.
    virtual void showCompleted(const TransferMessage& message) = 0;

    /// After a completed read, once the completion box is closed: the image
    /// holds the rows read and GridRows follows the channel-count byte (when
    /// it is 1..99). The window takes the band limits from the image, applies
    /// the row count if it differs from PreviousRows, redecodes and retitles.
    virtual void readApplied() = 0;

    /// The transfer is over (completed or cancelled): close the window. The
    /// machine does nothing more in the handler that calls this.
    virtual void closeWindow() = 0;

    /// An open line broke (the cable or the device went away). The transfer
    /// goes on to the question; this is for a note only.
    virtual void lineLost(const std::string& error) { (void)error; }
};

class CloneTransfer {
public:
    static constexpr int kRetryBudget = 7;
    static constexpr int kReplyTimeoutMs = 300;
    static constexpr int kImmediateMs = 1;
    static constexpr int kSendTickMs = 1;
    static constexpr int kDue = 800; // LastSentStep: the current step's message goes out next
    static constexpr std::chrono::milliseconds kEndMarkGrace{5};
    /// How long the line must stay silent before a retry empties it.
    static constexpr std::chrono::milliseconds kQuietBeforeRetry{40};
    static constexpr std::string_view kLineSettings = "9600,N,8,2";
    static constexpr int kReadProgressMaximum = 108;
    static constexpr int kWriteProgressMaximum = 106;

    enum class Outcome { Running, Completed, Cancelled };

    /// The state of the transfer window, by its own names.
    struct Steps {
        int StepIndex = 0;
        int EndStep = clone::kEndStep;
        int LastSentStep = kDue;
        int AwaitAck = 1;
        bool Finished = false;
        bool IgnoreReplies = false;
        int TransferChannels = 0;
        int RetryCount = 0;
        int ScanIndex = 0;
        int BadAckCount = 0;
        int StartPort = 1;
        clone::Bytes WriteBuffer;
    };

    /// Reads or writes state.Image as state.TransferDirection says, on port
    /// state.PortNumber; writes GridRows - 1 channels. The machine installs
    /// its handlers on the line and the timers and removes them when destroyed.
    CloneTransfer(AppState& state, SerialLine& line, TransferTimer& tmrSend,
                  TransferTimer& tmrOvertime, PortList& ports, TransferUser& user);
    ~CloneTransfer();
    CloneTransfer(const CloneTransfer&) = delete;
    CloneTransfer& operator=(const CloneTransfer&) = delete;

    /// The window opens: title, progress, counters, then TransferDatas.
    void start();
    /// (Re)opens the port and starts over at step 0.
    void TransferDatas();
    /// Sends the current step's message when one is due.
    void tmrSend_Timer();
    /// Judges and uses a reply of the armed length.
    void MSComm1_OnComm(std::span<const std::uint8_t> reply);
    /// Time-out, failure and end handling.
    void tmrOvertime_Timer();
    /// The open line broke: no retry on it; the scan (at step 0) or the question follows.
    void lineFailed(const std::string& error);
    /// The window closes: timers stopped, port closed. A running transfer counts as cancelled.
    void shutdown();

    Outcome outcome() const { return outcome_; }
    const Steps& steps() const { return st_; }
    int progressMaximum() const { return progressMaximum_; }
    int progressValue() const { return progressValue_; }

private:
    std::string localized(FixedText which) const;
    std::string percentText() const;
    void resetProgress(bool restartMaximum);
    void advanceProgress();
    void lowerProgressMaximum(int by);
    void fail();
    void resume();
    bool scanNextPort();
    void askRetryOrCancel();
    void complete();
    void stopAll();

    AppState& app_;
    SerialLine& line_;
    TransferTimer& tmrSend_;
    TransferTimer& tmrOvertime_;
    PortList& ports_;
    TransferUser& user_;

    clone::Direction direction_ = clone::Direction::Read;
    Steps st_;
    RadioImage staging_; // rows received by a read, until it completes
    int progressMaximum_ = 0;
    int progressValue_ = 0;
    bool inQuestion_ = false;
    Outcome outcome_ = Outcome::Running;
};

} // namespace rv47
