#include "link/clone_transfer.h"

#include "model/numbers.h"

#include <algorithm>

namespace rv47 {

using namespace clone;

CloneTransfer::CloneTransfer(AppState& state, SerialLine& line, TransferTimer& tmrSend,
                             TransferTimer& tmrOvertime, PortList& ports, TransferUser& user)
    : app_(state), line_(line), tmrSend_(tmrSend), tmrOvertime_(tmrOvertime), ports_(ports),
      user_(user) {
    line_.setHandlers([this](std::span<const std::uint8_t> reply) { MSComm1_OnComm(reply); },
                      [this](const std::string& error) { lineFailed(error); });
    tmrSend_.setHandler([this] { tmrSend_Timer(); });
    tmrOvertime_.setHandler([this] { tmrOvertime_Timer(); });
}

CloneTransfer::~CloneTransfer() {
    shutdown();
    line_.setHandlers({}, {});
    tmrSend_.setHandler({});
    tmrOvertime_.setHandler({});
}

std::string CloneTransfer::localized(FixedText which) const {
    return text(which, app_.LanguageIndex);
}

std::string CloneTransfer::percentText() const {
    const int percent =
        progressMaximum_ > 0
            ? static_cast<int>(roundHalfEven(100.0 * progressValue_ / progressMaximum_))
            : 0;
    return localized(FixedText::ClonePercentWord) + ": " + std::to_string(percent) + "%";
}

void CloneTransfer::resetProgress(bool restartMaximum) {
    if (restartMaximum) {
        // Step 0 takes the jump after channel N again, so the bar starts from
        // its full length again.
        progressMaximum_ =
            direction_ == Direction::Read ? kReadProgressMaximum : kWriteProgressMaximum;
        user_.setProgressMaximum(progressMaximum_);
    }
    progressValue_ = 0;
    user_.setProgressValue(0);
    user_.setPercentText(localized(FixedText::ClonePercentWord) + ":  0%");
}

void CloneTransfer::advanceProgress() {
    // A write of one or two channels counts more rows than its maximum.
    progressValue_ = std::min(progressValue_ + 1, progressMaximum_);
    user_.setProgressValue(progressValue_);
    user_.setPercentText(percentText());
}

void CloneTransfer::lowerProgressMaximum(int by) {
    progressMaximum_ = std::max(progressMaximum_ - by, 1);
    progressValue_ = std::min(progressValue_, progressMaximum_);
    user_.setProgressMaximum(progressMaximum_);
    user_.setProgressValue(progressValue_);
}

void CloneTransfer::start() {
    outcome_ = Outcome::Running;
    direction_ = directionOf(app_.TransferDirection);
    if (direction_ == Direction::Read) {
        user_.setTitle(localized(FixedText::CloneTitleRead));
    } else {
        user_.setTitle(localized(FixedText::CloneTitleWrite));
        st_.TransferChannels = std::clamp(app_.GridRows - 1, 0, kMaxChannels);
    }
    st_.EndStep = kEndStep;
    resetProgress(true);
    st_.RetryCount = 0;
    st_.ScanIndex = 0;
    st_.BadAckCount = 0;
    st_.StartPort = app_.PortNumber;
    staging_ = app_.Image;
    TransferDatas();
}

void CloneTransfer::TransferDatas() {
    if (line_.isOpen())
        line_.close();
    st_.Finished = false;
    std::string error;
    if (!line_.open(app_.PortNumber, kLineSettings, error)) {
        // Nothing can be sent on this port. Retrying it would only fail
        // again, so the attempt counts as a time-out with the budget spent:
        // the scan moves on to the next port, or the question comes.
        tmrSend_.stop();
        tmrOvertime_.stop();
        st_.StepIndex = kHandshakeStep;
        st_.AwaitAck = 1;
        st_.LastSentStep = st_.StepIndex;
        st_.IgnoreReplies = true;
        inQuestion_ = true;
        user_.showPortError({error, localized(FixedText::PortErrorTitle)});
        inQuestion_ = false;
        st_.RetryCount = kRetryBudget;
        tmrOvertime_.start(kImmediateMs);
        return;
    }
    line_.flush(std::chrono::milliseconds(0));
    resetProgress(true);
    st_.StepIndex = kHandshakeStep;
    st_.LastSentStep = kDue;
    st_.AwaitAck = 1;
    tmrSend_.start(kSendTickMs);
    st_.IgnoreReplies = false;
}

void CloneTransfer::tmrSend_Timer() {
    if (inQuestion_ || outcome_ != Outcome::Running || st_.LastSentStep == st_.StepIndex)
        return;
    tmrSend_.stop();
    StepMessage message = stepMessage(direction_, st_.StepIndex, st_.AwaitAck, app_.Image);
    const bool writeRow = direction_ == Direction::Write && st_.StepIndex >= kFirstRowStep &&
                          st_.StepIndex < st_.EndStep;
    if (writeRow)
        st_.WriteBuffer = message.bytes;
    line_.arm(message.replyLength);
    line_.send(message.bytes);
    tmrSend_.start(kSendTickMs);
    st_.LastSentStep = st_.StepIndex;
    tmrOvertime_.start(kReplyTimeoutMs);

    if (st_.StepIndex == st_.EndStep) {
        tmrSend_.stop();
        tmrOvertime_.stop();
        line_.drain(kEndMarkGrace);
        line_.close();
        outcome_ = Outcome::Completed;
        complete();
        st_.Finished = true;
        tmrOvertime_.start(kImmediateMs);
    }
}

void CloneTransfer::complete() {
    if (direction_ == Direction::Read) {
        for (int row : readOrder(st_.TransferChannels))
            std::copy_n(staging_.row(row).begin(), kRowSize, app_.Image.row(row).begin());
        const int count = app_.Image.settings().channelCount();
        if (count > 0 && count <= kMaxChannels)
            app_.GridRows = count + 1;
        user_.showCompleted(
            {localized(FixedText::ReadingCompleted), localized(FixedText::ModelName)});
        user_.readApplied();
    } else {
        user_.showCompleted(
            {localized(FixedText::WritingCompleted), localized(FixedText::ModelName)});
    }
}

void CloneTransfer::MSComm1_OnComm(std::span<const std::uint8_t> reply) {
    if (st_.IgnoreReplies || inQuestion_ || outcome_ != Outcome::Running || st_.Finished)
        return;
    tmrOvertime_.stop();

    if (st_.AwaitAck == 1) {
        if (!isAck(reply)) {
            if (st_.StepIndex == kHandshakeStep && st_.BadAckCount < kMaxStrayHandshakeReplies) {
                ++st_.BadAckCount;
                tmrOvertime_.start(kReplyTimeoutMs);
                return;
            }
            fail();
            return;
        }
        st_.AwaitAck = 0;
        if (direction_ == Direction::Read) {
            if (st_.StepIndex + 1 == st_.EndStep)
                st_.AwaitAck = 1;
            ++st_.StepIndex;
        } else {
            if (st_.StepIndex > kHandshakeStep)
                st_.AwaitAck = 1;
            if (st_.StepIndex > 4 && st_.StepIndex < st_.EndStep)
                advanceProgress();
            if (st_.StepIndex == st_.TransferChannels + 1) {
                // After the last channel row comes row 99.
                const int skipped = 100 - st_.TransferChannels;
                st_.StepIndex += skipped;
                lowerProgressMaximum(skipped);
            } else {
                ++st_.StepIndex;
            }
        }
    } else {
        if (st_.StepIndex == kIdentStep) {
            if (reply.size() != kIdentReplyLength) {
                fail();
                return;
            }
            if (direction_ == Direction::Read)
                st_.TransferChannels = identChannelCount(reply);
        } else {
            if (reply.size() != kReadReplyLength) {
                fail();
                return;
            }
            auto data = reply.subspan(kReadReplyDataOffset, kRowSize);
            std::copy(data.begin(), data.end(), staging_.row(rowOfStep(st_.StepIndex)).begin());
            if (st_.StepIndex == st_.TransferChannels + 1) {
                // After the last channel row comes row 99 (the Ack phase
                // below moves on by one more).
                const int skipped = 99 - st_.TransferChannels;
                st_.StepIndex += skipped;
                lowerProgressMaximum(skipped);
            }
            advanceProgress();
        }
        st_.AwaitAck = 1;
    }

    if (st_.StepIndex < st_.EndStep) {
        // The next message goes out now rather than on the next tick; the end
        // mark waits for the tick so the completion does not run inside a
        // reception event.
        st_.LastSentStep = kDue;
        tmrSend_Timer();
    }
}

void CloneTransfer::fail() {
    st_.IgnoreReplies = true;
    tmrSend_.stop();
    tmrOvertime_.start(kImmediateMs);
}

void CloneTransfer::resume() {
    if (!line_.isOpen()) {
        TransferDatas();
        return;
    }
    // The step is repeated in the phase that went unanswered: a lost data
    // reply asks for the data again (the identification in both directions),
    // so no row keeps stale contents. The handshake and the write rows have
    // only their acknowledge phase.
    if (st_.StepIndex == kHandshakeStep ||
        (direction_ == Direction::Write && st_.StepIndex >= kFirstRowStep))
        st_.AwaitAck = 1;
    st_.LastSentStep = kDue;
    tmrSend_.start(kSendTickMs);
}

bool CloneTransfer::scanNextPort() {
    const std::vector<std::string> names = ports_.ListComPorts();
    if (names.empty() || names.front().empty())
        return false;
    while (st_.ScanIndex < static_cast<int>(names.size())) {
        const auto number = portNumberFromText(names[st_.ScanIndex]);
        ++st_.ScanIndex;
        if (!number)
            continue; // an entry without a port number cannot be tried
        if (line_.isOpen())
            line_.close();
        app_.PortNumber = static_cast<std::uint8_t>(*number);
        user_.setPortPanel(localized(FixedText::StatusPortPrefix) + std::to_string(*number));
        TransferDatas();
        return true;
    }
    return false;
}

void CloneTransfer::tmrOvertime_Timer() {
    tmrOvertime_.stop();
    if (inQuestion_)
        return;
    if (st_.Finished) {
        user_.closeWindow();
        return;
    }
    if (outcome_ != Outcome::Running)
        return;
    if (st_.RetryCount < kRetryBudget) {
        ++st_.RetryCount;
        st_.IgnoreReplies = false;
        resetProgress(false);
        line_.flush(kQuietBeforeRetry);
        resume();
        return;
    }
    if (st_.StepIndex == kHandshakeStep && scanNextPort())
        return;
    askRetryOrCancel();
}

void CloneTransfer::askRetryOrCancel() {
    if (!line_.isOpen()) {
        std::string ignored;
        line_.open(app_.PortNumber, kLineSettings, ignored);
    }
    // Nothing that arrives while the question is open is judged: the answer
    // decides what comes next, and a retry empties the line first.
    tmrSend_.stop();
    st_.IgnoreReplies = true;
    inQuestion_ = true;
    const RetryAnswer answer = user_.askRetry(
        {localized(FixedText::CloneRetryQuestion), localized(FixedText::TitleError)});
    inQuestion_ = false;
    st_.IgnoreReplies = false;

    if (answer == RetryAnswer::Retry) {
        st_.RetryCount = 0;
        resetProgress(true);
        line_.flush(kQuietBeforeRetry);
        st_.StepIndex = kHandshakeStep;
        resume();
        return;
    }
    st_.IgnoreReplies = true;
    if (st_.StepIndex == kHandshakeStep) {
        app_.PortNumber = static_cast<std::uint8_t>(st_.StartPort);
        user_.setPortPanel(localized(FixedText::StatusPortPrefix) + std::to_string(st_.StartPort));
    }
    outcome_ = Outcome::Cancelled;
    stopAll();
    user_.closeWindow();
}

void CloneTransfer::lineFailed(const std::string& error) {
    if (outcome_ != Outcome::Running || st_.Finished)
        return;
    user_.lineLost(error);
    // Retrying on a line that is gone is pointless: the scan or the question
    // follows, and the question reopens the port.
    st_.RetryCount = kRetryBudget;
    if (!inQuestion_)
        fail();
}

void CloneTransfer::stopAll() {
    tmrSend_.stop();
    tmrOvertime_.stop();
    if (line_.isOpen())
        line_.close();
}

void CloneTransfer::shutdown() {
    st_.IgnoreReplies = true;
    if (outcome_ == Outcome::Running)
        outcome_ = Outcome::Cancelled;
    stopAll();
}

} // namespace rv47
