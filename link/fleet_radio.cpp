/*
 * Takes one radio of many through its job: read it, keep a backup, compare its model and band
 * limits with the plan, ask about the changes if wanted, write, and settle on one outcome with a
 * reason. A read and a write are separate CloneTransfer runs that report back through the
 * TransferUser calls. When a run is over, closeWindow() starts the step timer, whose handler
 * passes the result to afterRead() or afterWrite(). Retry answers travel over the same timer, so
 * neither happens inside a call the transfer is still making. finish() ends every path: it sets
 * Done, drops the transfer, closes the port and tells the watcher.
 */
#include "link/fleet_radio.h"

#include "link/clone_protocol.h"
#include "link/port_list.h"
#include "link/write_check.h"
#include "model/numbers.h"
#include "model/settings.h"
#include "model/strings.h"
#include "model/text_format.h"

#include <algorithm>
#include <cstdio>

namespace rv47 {

/// A fleet never scans: the next port is another radio's.
class NoScan : public PortList {
public:
    std::vector<std::string> listPorts() override { return {std::string()}; }
};

/// The line as one radio of many uses it. After the end mark a single
/// transfer waits for the byte to leave and a grace time before the port
/// closes, blocking the loop; with many radios that wait would hold up every
/// other line. Here the port stays open through the grace time and closes
/// when the workflow moves on, which it does only after that time
/// (kStepAfterTransferMs), so the radio sees the same gap.
class LineClosingLater : public SerialLine {
public:
    explicit LineClosingLater(SerialLine& line) : line_(line) {}

    void setHandlers(ReceiveHandler onReceive, FailureHandler onFailure) override {
        line_.setHandlers(std::move(onReceive), std::move(onFailure));
    }
    bool open(int portNumber, std::string_view settings, std::string& error) override {
        // A write follows the read on the same port, so a close still pending from the read is
        // carried out first; otherwise the port would be opened while still open.
        finishClose();
        return line_.open(portNumber, settings, error);
    }
    // Reports closed as soon as close() was called, though the port underneath stays open until
    // finishClose().
    bool isOpen() const override { return !closing_ && line_.isOpen(); }
    // Only marks the line as closing. From then on send() and arm() do nothing and bytesWaiting()
    // gives 0, so the user of the line sees a closed port. Calling it twice does no harm.
    void close() override {
        if (!line_.isOpen())
            return;
        line_.arm(0);
        closing_ = true;
    }
    void flush() override { line_.flush(); }
    void send(std::span<const std::uint8_t> bytes) override {
        if (!closing_)
            line_.send(bytes);
    }
    void arm(int count) override {
        if (!closing_)
            line_.arm(count);
    }
    // Returns at once whatever time is asked for; the step timer started in closeWindow() provides
    // the wait instead.
    void drain(std::chrono::milliseconds) override {}
    int bytesWaiting() const override { return closing_ ? 0 : line_.bytesWaiting(); }

    /// Closes the port now if a close is pending.
    void finishClose() {
        if (closing_)
            line_.close();
        closing_ = false;
    }

private:
    SerialLine& line_;
    bool closing_ = false;
};

namespace {

// Gives the band as two decimals when loadBandLimits() can make sense of the image, worked out in
// a temporary AppState. Otherwise the first two bytes of each limit are shown in hex: 01 36 and 01
// 74 give "0136-0174".
std::string bandText(const RadioImage& image) {
    auto s = std::make_unique<AppState>();
    s->image = image;
    if (loadBandLimits(*s))
        return shortestDecimal(s->bandLow) + " - " + shortestDecimal(s->bandHigh);
    const ConstIdentRow row = image.identRow();
    char hex[32];
    std::snprintf(hex, sizeof hex, "%02X%02X-%02X%02X", row.lowerLimit()[0], row.lowerLimit()[1],
                  row.upperLimit()[0], row.upperLimit()[1]);
    return hex;
}

// The model text as it can be shown: bytes outside printable ASCII as '?'.
std::string printable(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            c = '?';
    return text;
}

} // namespace

// Fixed words that do not depend on the language, unlike outcomeText(). There is no default case,
// and a value outside the enum falls through to "running", the same as None.
const char* outcomeKeyword(RadioOutcome outcome) {
    switch (outcome) {
    case RadioOutcome::None:
        return "running";
    case RadioOutcome::Verified:
        return "verified";
    case RadioOutcome::Written:
        return "written";
    case RadioOutcome::Read:
        return "read";
    case RadioOutcome::Refused:
        return "refused";
    case RadioOutcome::NotWritten:
        return "not-written";
    case RadioOutcome::PartlyWritten:
        return "partly-written";
    case RadioOutcome::Unverified:
        return "unverified";
    case RadioOutcome::VerifyFailed:
        return "verify-failed";
    case RadioOutcome::Cancelled:
        return "cancelled";
    case RadioOutcome::NotRead:
        return "not-read";
    }
    return "running";
}

std::string outcomeText(RadioOutcome outcome, int lang) {
    switch (outcome) {
    case RadioOutcome::None:
        return {};
    case RadioOutcome::Verified:
        return text(FixedText::FleetOutcomeVerified, lang);
    case RadioOutcome::Written:
        return text(FixedText::FleetOutcomeWritten, lang);
    case RadioOutcome::Read:
        return text(FixedText::FleetOutcomeRead, lang);
    case RadioOutcome::Refused:
        return text(FixedText::FleetOutcomeRefused, lang);
    case RadioOutcome::NotWritten:
        return text(FixedText::FleetOutcomeNotWritten, lang);
    case RadioOutcome::PartlyWritten:
        return text(FixedText::FleetOutcomePartlyWritten, lang);
    case RadioOutcome::Unverified:
        return text(FixedText::FleetOutcomeUnverified, lang);
    case RadioOutcome::VerifyFailed:
        return text(FixedText::FleetOutcomeVerifyFailed, lang);
    case RadioOutcome::Cancelled:
        return text(FixedText::FleetOutcomeCancelled, lang);
    case RadioOutcome::NotRead:
        return text(FixedText::FleetOutcomeNotRead, lang);
    }
    return {};
}

std::string phaseText(RadioPhase phase, FleetTask task, int lang) {
    switch (phase) {
    case RadioPhase::Waiting:
        return text(FixedText::FleetPhaseWaiting, lang);
    case RadioPhase::Reading:
        // The read has its own wording when it is the whole task, as opposed to the read that
        // comes before a write.
        return text(task == FleetTask::Read ? FixedText::FleetPhaseReadingOnly
                                            : FixedText::FleetPhaseReading,
                    lang);
    case RadioPhase::Confirming:
        return text(FixedText::FleetPhaseConfirming, lang);
    case RadioPhase::Writing:
        return text(FixedText::FleetPhaseWriting, lang);
    case RadioPhase::Verifying:
        return text(FixedText::FleetPhaseVerifying, lang);
    case RadioPhase::Done:
        return text(FixedText::FleetPhaseDone, lang);
    }
    return {};
}

// An empty result means the plan may go into this radio. The model is compared first, so when both
// model and band differ only the model is named. The comparison uses the stored text and limits;
// printable() and bandText() serve only the message.
std::string refusalReason(const RadioImage& radio, const RadioImage& plan, int lang) {
    const ConstIdentRow theirs = radio.identRow();
    const ConstIdentRow ours = plan.identRow();
    if (theirs.modelText() != ours.modelText())
        return fillIn(text(FixedText::FleetRefusedModel, lang),
                      {printable(theirs.modelText()), printable(ours.modelText())});
    if (theirs.lowerLimit() != ours.lowerLimit() || theirs.upperLimit() != ours.upperLimit())
        return fillIn(text(FixedText::FleetRefusedBand, lang), {bandText(radio), bandText(plan)});
    return {};
}

FleetRadio::FleetRadio(const FleetPlan& plan, int portNumber, RadioLink link, Hooks hooks)
    : plan_(plan), portNumber_(portNumber), link_(std::move(link)), hooks_(std::move(hooks)),
      noScan_(std::make_unique<NoScan>()), line_(std::make_unique<LineClosingLater>(*link_.line)),
      radio_(imageBeforeRead()) {
    link_.step->setHandler([this] {
        // Stopping first makes each start good for one run. It has to come before the calls below,
        // since these can start the timer again and a later stop would cancel that new step.
        link_.step->stop();
        if (answer_) {
            // The answer is copied and cleared before it is passed on, because the transfer may
            // ask again during answerRetry() and that new answer must not be wiped.
            const RetryAnswer answer = *answer_;
            answer_.reset();
            if (transfer_)
                transfer_->answerRetry(answer);
            return;
        }
        if (stepPending_) {
            stepPending_ = false;
            transferEnded();
        }
    });
}

FleetRadio::~FleetRadio() {
    // The handler captures this, so it is taken off before anything is torn down. The transfer
    // goes before the port is closed, as it works on line_.
    link_.step->setHandler({});
    link_.step->stop();
    if (transfer_)
        transfer_->shutdown();
    transfer_.reset();
    line_->finishClose();
}

void FleetRadio::start() {
    // Only a waiting radio can start; a second call, or one after cancel(), does nothing.
    if (phase_ != RadioPhase::Waiting)
        return;
    started_ = std::chrono::steady_clock::now();
    startTransfer(clone::Direction::Read);
}

std::string FleetRadio::modelText() const {
    // Empty until a read has completed, since radio_ holds only the starting image before that.
    return radioRead_ ? printable(radio_.identRow().modelText()) : std::string();
}

std::chrono::milliseconds FleetRadio::elapsed() const {
    // A start time still at its default means start() never ran, as with a radio cancelled while
    // waiting: that gives 0. Once finished, the time stands still at ended_.
    if (started_ == std::chrono::steady_clock::time_point{})
        return std::chrono::milliseconds(0);
    const auto end = finished() ? ended_ : std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(end - started_);
}

void FleetRadio::startTransfer(clone::Direction direction) {
    // The old machine takes its handlers off the line and the timers when
    // it goes: gone before the next one puts its own on.
    transfer_.reset();
    state_ = std::make_unique<AppState>();
    state_->portNumber = static_cast<std::uint8_t>(portNumber_);
    state_->languageIndex = plan_.languageIndex;
    CloneTransfer::Options options;
    if (direction == clone::Direction::Read) {
        state_->image = radio_;
        // The read fills radio_ itself, which outlives the transfer: the backup, the refusal check
        // and the list of changes all work from it after state_ has been replaced.
        options.readInto = &radio_;
        if (plan_.task == FleetTask::Write) {
            // Rows the write changes are read twice: the backup holds no
            // byte the line changed.
            options.writing = &plan_.image;
            options.writingChannels = std::clamp(plan_.channels, 0, clone::kMaxChannels);
        }
        phase_ = RadioPhase::Reading;
    } else {
        state_->image = plan_.image;
        // One row more than there are channels: 0 channels give 1 row, 5 give 6.
        state_->gridRows = std::clamp(plan_.channels, 0, clone::kMaxChannels) + 1;
        options.verify = plan_.verify;
        phase_ = RadioPhase::Writing;
    }
    // The read and the write each get the full retry budget, while retriesUsed_ is not reset and
    // counts over both. Texts from the earlier transfer are cleared so they cannot turn up in this
    // one's reason.
    retriesLeft_ = plan_.retries;
    lastTrouble_.clear();
    reason_.clear();
    maximum_ = value_ = percent_ = 0;
    transfer_ = std::make_unique<CloneTransfer>(
        *state_, direction, *line_,
        CloneTransfer::Timers{*link_.sendTimer, *link_.waitTimer, *link_.quietLimitTimer}, *noScan_,
        static_cast<TransferUser&>(*this));
    transfer_->setOptions(options);
    // The watcher hears of the new phase before the transfer starts and begins to report progress.
    notify();
    transfer_->start();
}

// ---- What the machine tells ---------------------------------------------------

void FleetRadio::setProgressMaximum(int maximum) {
    maximum_ = maximum;
}

void FleetRadio::setProgressValue(int value) {
    value_ = value;
    // Whole percent, rounded down: 37 of 120 gives 3700 / 120 = 30. A maximum of 0 gives 0 instead
    // of a division by zero.
    const int percent = maximum_ > 0 ? std::clamp(value_ * 100 / maximum_, 0, 100) : 0;
    RadioPhase phase = phase_;
    // Writing and verifying are one transfer, so its own phase tells which of the two is going on.
    // While reading, phase_ is left alone.
    if (transfer_ && (phase_ == RadioPhase::Writing || phase_ == RadioPhase::Verifying)) {
        const auto p = transfer_->state().phase;
        phase = p == CloneTransfer::Phase::VerifyRequest || p == CloneTransfer::Phase::VerifyAck
                    ? RadioPhase::Verifying
                    : RadioPhase::Writing;
    }
    // Many steps do not move the whole percent; the watcher is called only when something it can
    // show has changed.
    if (percent == percent_ && phase == phase_)
        return;
    percent_ = percent;
    phase_ = phase;
    notify();
}

void FleetRadio::showPortError(const TransferMessage& message) {
    // What stands in the way, below the system's words (the cause gives those).
    const auto hints = message.text.find('\n');
    // Keeps what follows the first line break, so "A\nB" leaves "B". A message of one line clears
    // the earlier hint. afterRead() and afterWrite() add the text to the reason for a failure.
    lastTrouble_ = hints == std::string::npos ? std::string() : message.text.substr(hints + 1);
}

void FleetRadio::askRetry(const TransferMessage&) {
    // Nobody is asked: a fleet runs unattended, each radio on its own budget.
    // The answer goes in on the next step, once the handler that asked has
    // returned; the other radios go on meanwhile.
    answer_ = RetryAnswer::Cancel;
    // With a budget of 2, the first two questions are answered Retry and the third Cancel. A
    // budget of 0 cancels at the first.
    if (retriesLeft_ > 0) {
        --retriesLeft_;
        ++retriesUsed_;
        answer_ = RetryAnswer::Retry;
    }
    link_.step->start(0);
}

namespace {

// The message and, below it, why the transfer stopped.
std::string withDetail(const TransferMessage& message) {
    return message.detail.empty() ? message.text : message.text + "\n" + message.detail;
}

} // namespace

void FleetRadio::showPartlyWritten(const TransferMessage& message) {
    // Held until afterWrite() picks the outcome; it prefers this text to its own standard one. The
    // same goes for the two methods below.
    reason_ = withDetail(message);
}

void FleetRadio::showVerifyFailed(const TransferMessage& message) {
    reason_ = withDetail(message);
}

void FleetRadio::showNothingWritten(const TransferMessage& message) {
    reason_ = withDetail(message);
}

void FleetRadio::lineLost(const std::string&) {
    // The machine's cause says it: the line was hung up or the cable unplugged.
}

void FleetRadio::closeWindow() {
    // The machine does nothing more after this call; it is taken apart on
    // the next turn of the loop.
    stepPending_ = true;
    // This delay is the grace time LineClosingLater counts on: the port is really closed only by
    // the next open() or by finish(), both of which come after it. A shorter delay would shorten
    // the gap the radio sees.
    link_.step->start(kStepAfterTransferMs);
}

// ---- The workflow ---------------------------------------------------------------

void FleetRadio::transferEnded() {
    if (!transfer_)
        return;
    transfer_->shutdown();
    if (phase_ == RadioPhase::Reading)
        afterRead(*transfer_);
    else
        afterWrite(*transfer_);
}

// The transfer passed in is the one transfer_ owns. finish() and beginWrite() both destroy it, so
// it must not be used after either; what is needed from it is taken out beforehand.
void FleetRadio::afterRead(CloneTransfer& transfer) {
    const bool completed = transfer.outcome() == CloneTransfer::Outcome::Completed;
    const bool read = plan_.task == FleetTask::Read;
    if (!completed) {
        // In the words a single read or write uses, with the machine's cause.
        std::string why = fillIn(
            text(read ? FixedText::FleetReadFailed : FixedText::PreReadFailed, plan_.languageIndex),
            {transfer.causeText()});
        if (!lastTrouble_.empty())
            why += "\n" + lastTrouble_;
        finish(read ? RadioOutcome::NotRead : RadioOutcome::NotWritten, why);
        return;
    }
    radioRead_ = true;
    identChannels_ = transfer.state().channels;
    // The copy is made before the refusal check, so a radio that is then refused has its backup
    // too. A plain read also comes through here, but its outcome does not depend on backup_.ok.
    if (hooks_.keepBackup)
        backup_ = hooks_.keepBackup(radio_);
    if (read) {
        finish(RadioOutcome::Read);
        return;
    }
    // The read before the write is never skipped, and neither is its copy.
    if (!backup_.ok) {
        finish(RadioOutcome::NotWritten,
               fillIn(text(FixedText::FleetNoBackup, plan_.languageIndex), {backup_.error}));
        return;
    }
    if (std::string refused = refusalReason(radio_, plan_.image, plan_.languageIndex);
        !refused.empty()) {
        finish(RadioOutcome::Refused, refused);
        return;
    }
    if (plan_.confirmChanges && hooks_.askChanges) {
        // The phase is set before the hook is called because answerChanges() accepts an answer
        // only while Confirming; this way the hook may even answer before it returns.
        phase_ = RadioPhase::Confirming;
        notify();
        const int channels = std::clamp(plan_.channels, 0, clone::kMaxChannels);
        // The comparison is with what the radio would hold after the write, not with the plan
        // itself, so the list shows the changes this radio would get.
        hooks_.askChanges(diffImages(radio_, clone::radioAfterWrite(radio_, plan_.image, channels),
                                     plan_.languageIndex, plan_.numberFormat));
        return;
    }
    beginWrite();
}

void FleetRadio::answerChanges(bool write) {
    // Either answer moves the phase on, so a second one is ignored, as is one that arrives after
    // cancel().
    if (phase_ != RadioPhase::Confirming)
        return;
    if (write)
        beginWrite();
    else
        finish(RadioOutcome::NotWritten, text(FixedText::FleetLeftAsItIs, plan_.languageIndex));
}

void FleetRadio::beginWrite() {
    startTransfer(clone::Direction::Write);
}

void FleetRadio::afterWrite(CloneTransfer& transfer) {
    switch (transfer.outcome()) {
    case CloneTransfer::Outcome::Completed:
        finish(plan_.verify ? RadioOutcome::Verified : RadioOutcome::Written);
        return;
    case CloneTransfer::Outcome::VerifyFailed:
        differing_ = transfer.mismatchedRows();
        if (reason_.empty())
            reason_ = clone::verifyFailedText(differing_, plan_.languageIndex);
        finish(RadioOutcome::VerifyFailed, reason_);
        return;
    // Reaching here still Running is possible because cancel() calls this directly after shutting
    // the transfer down. Both cases are sorted out below by how far the write got.
    case CloneTransfer::Outcome::Running:
    case CloneTransfer::Outcome::Cancelled:
        break;
    }
    // The order matters: what happened to the radio comes before the wish to cancel. A write
    // cancelled after some rows went in is reported as PartlyWritten, and Cancelled is left for
    // when neither of the first two tests holds.
    if (transfer.unverified()) {
        finish(RadioOutcome::Unverified,
               reason_.empty() ? text(FixedText::VerifyUnfinishedText, plan_.languageIndex)
                               : reason_);
    } else if (transfer.partlyWritten()) {
        finish(RadioOutcome::PartlyWritten,
               reason_.empty() ? text(FixedText::ClonePartlyWritten, plan_.languageIndex)
                               : reason_);
    } else if (cancelling_) {
        finish(RadioOutcome::Cancelled, text(FixedText::FleetCancelledText, plan_.languageIndex));
    } else {
        std::string why = reason_;
        // Without a message from the transfer, the standard text is used with the cause on a line
        // below it. Hints from a port error come last in either case.
        if (why.empty()) {
            why = text(FixedText::CloneNothingWritten, plan_.languageIndex);
            if (const std::string cause = transfer.causeText(); !cause.empty())
                why += "\n" + fillIn(text(FixedText::CauseLine, plan_.languageIndex), {cause});
        }
        if (!lastTrouble_.empty())
            why += "\n" + lastTrouble_;
        finish(RadioOutcome::NotWritten, why);
    }
}

void FleetRadio::cancel() {
    if (finished())
        return;
    // No transfer is under way in these phases, so there is nothing to shut down or judge.
    if (phase_ == RadioPhase::Waiting || phase_ == RadioPhase::Confirming || !transfer_) {
        finish(RadioOutcome::Cancelled, text(FixedText::FleetCancelledText, plan_.languageIndex));
        return;
    }
    // A step may already be waiting, for a retry or for the end of the transfer. It is called off,
    // as the result is settled here and now.
    stepPending_ = false;
    link_.step->stop();
    transfer_->shutdown();
    // Only the read has run, so there is no write to judge. A read task ends as NotRead, a write
    // task as Cancelled.
    if (phase_ == RadioPhase::Reading) {
        finish(plan_.task == FleetTask::Read ? RadioOutcome::NotRead : RadioOutcome::Cancelled,
               text(FixedText::FleetCancelledText, plan_.languageIndex));
        return;
    }
    cancelling_ = true;
    afterWrite(*transfer_);
}

// The reason is taken by value, so callers can pass reason_ itself: it is copied before the member
// is overwritten.
void FleetRadio::finish(RadioOutcome outcome, std::string reason) {
    outcome_ = outcome;
    reason_ = std::move(reason);
    phase_ = RadioPhase::Done;
    // Success always shows 100, even if the last progress step stopped short of it; other outcomes
    // keep the percentage they had reached.
    if (outcome == RadioOutcome::Verified || outcome == RadioOutcome::Written ||
        outcome == RadioOutcome::Read)
        percent_ = 100;
    ended_ = std::chrono::steady_clock::now();
    // The transfer goes first, then the port is closed at once if a close is pending. The watcher
    // is told last, when outcome, reason and end time are all in place.
    transfer_.reset();
    line_->finishClose();
    notify();
}

void FleetRadio::notify() {
    if (hooks_.changed)
        hooks_.changed();
}

} // namespace rv47
