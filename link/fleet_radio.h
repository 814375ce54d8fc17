#pragma once

// One radio of a fleet: the whole safe write of a single radio, as a machine
// on the program's one thread, so that many of them share one event loop.
//
//   Reading    the radio is read into an image of its own (the read before
//              the write), with its own retries
//   (backup)   what it held is kept as a backup; without one nothing is written
//   (check)    a radio whose model text or band limits are not the plan's is
//              refused here, before anything is written
//   Confirming what the write changes on this radio, when the plan asks
//   Writing    the write, reading its rows back before the end mark
//   Done       with an outcome of its own
//
// Each radio has its own line and timers; one that fails, hangs up or stays
// silent ends on its own and never waits on another. A read task stops
// after the first step (reading many radios into files).

#include "link/clone_transfer.h"
#include "model/app_state.h"
#include "model/image_diff.h"
#include "model/radio_image.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rv47 {

/// The line and the timers one radio's transfers run on, made by the owner
/// (the Qt adapters, or fakes in a test).
struct RadioLink {
    std::unique_ptr<SerialLine> line;
    std::unique_ptr<TransferTimer> sendTimer;
    std::unique_ptr<TransferTimer> waitTimer;
    std::unique_ptr<TransferTimer> quietLimitTimer;
    /// A tick that moves the workflow on from one transfer to the next, and
    /// gives the retry question its answer, outside the machine's handlers.
    std::unique_ptr<TransferTimer> step;
};

enum class FleetTask { Write, Read };

enum class RadioPhase { Waiting, Reading, Confirming, Writing, Verifying, Done };

enum class RadioOutcome {
    None,          ///< not finished
    Verified,      ///< written, and every row read back as it was sent
    Written,       ///< written without the read-back (verify off)
    Read,          ///< the read task completed
    Refused,       ///< not a radio the plan is for: nothing written
    NotWritten,    ///< the read before the write, the backup or the write's handshake failed
    PartlyWritten, ///< stopped after rows went out
    Unverified,    ///< every row went out, the read-back did not finish
    VerifyFailed,  ///< rows read back differ from what was sent
    Cancelled,     ///< cancelled before anything was written
    NotRead,       ///< the read task did not complete
};

/// True for the outcomes that leave the radio as the plan says.
constexpr bool succeeded(RadioOutcome o) {
    return o == RadioOutcome::Verified || o == RadioOutcome::Written || o == RadioOutcome::Read;
}

/// A fixed word for the log and scripts: "verified", "partly-written", ...
const char* outcomeKeyword(RadioOutcome outcome);

/// The outcome for a person, in the language (0 English, 1 Chinese).
std::string outcomeText(RadioOutcome outcome, int languageIndex);
std::string phaseText(RadioPhase phase, FleetTask task, int languageIndex);

/// What every radio of a run gets.
struct FleetPlan {
    FleetTask task = FleetTask::Write;
    /// The document, prepared for the write (tuning marker, count copy).
    RadioImage image;
    /// Channel rows written (gridRows - 1).
    int channels = 16;
    bool verify = true;
    /// Stop before each write with what it changes (answerChanges()).
    bool confirmChanges = false;
    /// Times a radio that stops answering is started over before it gives up.
    int retries = 0;
    int languageIndex = 0;
    NumberFormat numberFormat;
};

/// A backup kept, or why not.
struct KeptBackup {
    bool ok = false;
    std::string path;
    std::string error;
};

/// Why a radio is not one the plan is for: its model text or band limits
/// differ from the document's. Empty when it is.
std::string refusalReason(const RadioImage& radio, const RadioImage& plan, int languageIndex);

class FleetRadio : private TransferUser {
public:
    /// From the end of one transfer to the next step: the end mark's byte
    /// and the grace time before the port closes.
    static constexpr int kStepAfterTransferMs =
        static_cast<int>(CloneTransfer::kEndMarkGrace.count()) + 2;

    struct Hooks {
        /// Keeps what the radio held (write) or what was read (read).
        std::function<KeptBackup(const RadioImage&)> keepBackup;
        /// Progress, phase or outcome changed.
        std::function<void()> changed;
        /// Confirming: what the write changes; answered by answerChanges().
        std::function<void(const ImageDiff&)> askChanges;
    };

    FleetRadio(const FleetPlan& plan, int portNumber, RadioLink link, Hooks hooks);
    ~FleetRadio() override;
    FleetRadio(const FleetRadio&) = delete;
    FleetRadio& operator=(const FleetRadio&) = delete;

    void start();
    /// Stops this radio; a write under way ends as partly written.
    void cancel();
    /// Confirming: write, or leave this radio as it is.
    void answerChanges(bool write);

    int portNumber() const { return portNumber_; }
    RadioPhase phase() const { return phase_; }
    RadioOutcome outcome() const { return outcome_; }
    bool finished() const { return phase_ == RadioPhase::Done; }
    /// Of the transfer under way, 0..100.
    int percent() const { return percent_; }
    /// Why the radio ended as it did, for a person; empty when it succeeded.
    const std::string& reason() const { return reason_; }
    /// Rows the read-back found different (VerifyFailed).
    const std::vector<int>& differingRows() const { return differing_; }
    const std::string& backupPath() const { return backup_.path; }
    /// What the radio held before the write (read task: what was read).
    const RadioImage& radioImage() const { return radio_; }
    bool radioRead() const { return radioRead_; }
    /// The model text of the radio's memory and the channel count of its
    /// identification, once it has been read.
    std::string modelText() const;
    int identChannels() const { return identChannels_; }
    std::chrono::milliseconds elapsed() const;
    int retriesUsed() const { return retriesUsed_; }

private:
    // What the transfer machine tells its user.
    void setTitle(const std::string&) override {}
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;
    void setPercentText(const std::string&) override {}
    void setPortPanel(const std::string&) override {}
    void showPortError(const TransferMessage& message) override;
    void askRetry(const TransferMessage& message) override;
    void showCompleted(const TransferMessage&) override {}
    void showPartlyWritten(const TransferMessage& message) override;
    void showVerifyFailed(const TransferMessage& message) override;
    void showNothingWritten(const TransferMessage& message) override;
    void readApplied() override {}
    void closeWindow() override;
    void lineLost(const std::string& error) override;

    void startTransfer(clone::Direction direction);
    void transferEnded();
    void afterRead(CloneTransfer& transfer);
    void afterWrite(CloneTransfer& transfer);
    void beginWrite();
    void finish(RadioOutcome outcome, std::string reason = {});
    void notify();

    FleetPlan plan_;
    int portNumber_;
    RadioLink link_;
    Hooks hooks_;
    std::unique_ptr<AppState> state_; // the transfer's state: the look, then the write
    std::unique_ptr<class NoScan> noScan_;
    std::unique_ptr<class LineClosingLater> line_;
    std::unique_ptr<CloneTransfer> transfer_;
    RadioImage radio_;
    bool radioRead_ = false;
    RadioPhase phase_ = RadioPhase::Waiting;
    RadioOutcome outcome_ = RadioOutcome::None;
    std::string reason_;
    std::string lastTrouble_; // what stands in the way of a port that would not open
    std::vector<int> differing_;
    KeptBackup backup_;
    int identChannels_ = -1;
    int maximum_ = 0;
    int value_ = 0;
    int percent_ = 0;
    int retriesLeft_ = 0;
    int retriesUsed_ = 0;
    bool stepPending_ = false;
    std::optional<RetryAnswer> answer_; // the retry question's, given on the next step
    bool cancelling_ = false;
    std::chrono::steady_clock::time_point started_{};
    std::chrono::steady_clock::time_point ended_{};
};

} // namespace rv47
