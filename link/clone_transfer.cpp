#include "link/clone_transfer.h"

#include "link/write_check.h"
#include "model/numbers.h"
#include "model/text_format.h"

#include <algorithm>

namespace rv47 {

using namespace clone;

CloneTransfer::CloneTransfer(AppState& state, Direction direction, SerialLine& line, Timers timers,
                             PortList& ports, TransferUser& user)
    : app_(state), line_(line), sendTimer_(timers.send), waitTimer_(timers.wait),
      quietLimitTimer_(timers.quietLimit), ports_(ports), user_(user), direction_(direction) {
    line_.setHandlers([this](std::span<const std::uint8_t> reply,
                             std::chrono::microseconds sinceSend) { onReply(reply, sinceSend); },
                      [this](const std::string& error) { lineFailed(error); });
    sendTimer_.setHandler([this] { onSendTick(); });
    waitTimer_.setHandler([this] { onWaitTick(); });
    quietLimitTimer_.setHandler([this] { onQuietLimit(); });
}

CloneTransfer::~CloneTransfer() {
    shutdown();
    line_.setHandlers({}, {});
    sendTimer_.setHandler({});
    waitTimer_.setHandler({});
    quietLimitTimer_.setHandler({});
}

std::string CloneTransfer::localized(FixedText which) const {
    return text(which, app_.languageIndex);
}

bool CloneTransfer::partlyWritten() const {
    // A write that failed its verify went through to its end mark, and one
    // stopped while verifying had every row acknowledged.
    return direction_ == Direction::Write && st_.rowsSent && !rowsDone_ &&
           outcome_ != Outcome::Completed && outcome_ != Outcome::VerifyFailed;
}

bool CloneTransfer::partlyWrittenKnown() const {
    // Rows the radio acknowledged are stored; rows that never went out are
    // not. A row that went out without its Ack may be either.
    return partlyWritten() && anyAcked_ &&
           furthestSent_ < static_cast<int>(writeOrder(st_.channels).size());
}

bool CloneTransfer::nothingWritten() const {
    return direction_ == Direction::Write && !st_.rowsSent && outcome_ == Outcome::Cancelled;
}

CloneTransfer::Cause CloneTransfer::cause() const {
    // While running: the last failure's, as the retry question gives it.
    switch (outcome_) {
    case Outcome::Completed:
        return Cause::None;
    case Outcome::VerifyFailed:
        return direction_ == Direction::Read ? Cause::ReadingsDisagree : Cause::VerifyDiffers;
    case Outcome::Running:
    case Outcome::Cancelled:
        break;
    }
    if ((cause_ == Cause::NoAnswer || cause_ == Cause::WrongAnswer) && echoes())
        return Cause::Echo;
    return cause_;
}

std::string CloneTransfer::causeText() const {
    switch (cause()) {
    case Cause::None:
        return {};
    case Cause::NoAnswer:
        return localized(FixedText::CauseNoAnswer);
    case Cause::WrongAnswer:
        return localized(FixedText::CauseWrongAnswer);
    case Cause::Echo:
        return localized(FixedText::CauseEcho);
    case Cause::LineLost:
        return localized(FixedText::CauseLineLost);
    case Cause::PortNotOpened:
        // The system's own words, without the hints on the lines below them.
        return fillIn(localized(FixedText::CausePortNotOpened),
                      {portError_.substr(0, portError_.find('\n'))});
    case Cause::VerifyDiffers:
        return localized(FixedText::CauseVerifyDiffers);
    case Cause::ReadingsDisagree:
        return fillIn(localized(FixedText::CauseReadingsDisagree),
                      {rowsText(mismatched_, app_.languageIndex)});
    }
    return {};
}

std::string CloneTransfer::causeLine() const {
    const std::string why = causeText();
    return why.empty() ? why : fillIn(localized(FixedText::CauseLine), {why});
}

bool CloneTransfer::echoes() const {
    return answered_ >= 2 && echoed_ == answered_;
}

void CloneTransfer::judgeEcho() {
    // An Ack is answered by an Ack: its answer tells nothing about an echo.
    const bool ack = lastSent_.size() == 1 && lastSent_[0] == kAck;
    if (!lastSent_.empty() && !ack && !heard_.empty()) {
        ++answered_;
        const std::size_t n = std::min(lastSent_.size(), heard_.size());
        if (std::equal(lastSent_.begin(), lastSent_.begin() + static_cast<std::ptrdiff_t>(n),
                       heard_.begin()))
            ++echoed_;
    }
    lastSent_.clear();
    heard_.clear();
}

bool CloneTransfer::unverified() const {
    return direction_ == Direction::Write && rowsDone_ && outcome_ == Outcome::Cancelled;
}

bool CloneTransfer::verifying() const {
    return st_.phase == Phase::VerifyRequest || st_.phase == Phase::VerifyAck;
}

// ---- Progress ---------------------------------------------------------------

std::string CloneTransfer::percentWord() const {
    // Rows read again before a write are still the look at the radio.
    if (options_.readInto)
        return localized(FixedText::PreReadPercentWord);
    if (verifying())
        return localized(FixedText::VerifyPercentWord);
    return localized(FixedText::ClonePercentWord);
}

std::string CloneTransfer::percentText() const {
    const int percent =
        progressMaximum_ > 0
            ? static_cast<int>(roundHalfEven(100.0 * progressValue_ / progressMaximum_))
            : 0;
    return percentWord() + ": " + std::to_string(percent) + "%";
}

void CloneTransfer::resetProgress() {
    // A write knows its rows from the start; a read learns them from the
    // identification.
    // A verified write moves its rows twice: out, then back.
    const int writeRows = static_cast<int>(writeOrder(st_.channels).size());
    progressMaximum_ = direction_ == Direction::Read ? kReadProgressMaximum
                                                     : writeRows * (options_.verify ? 2 : 1);
    progressValue_ = 0;
    user_.setProgressMaximum(progressMaximum_);
    user_.setProgressValue(0);
    user_.setPercentText(percentWord() + ":  0%");
}

void CloneTransfer::advanceProgress() {
    progressValue_ = std::min(progressValue_ + 1, progressMaximum_);
    user_.setProgressValue(progressValue_);
    user_.setPercentText(percentText());
}

// ---- Start ------------------------------------------------------------------

void CloneTransfer::start() {
    outcome_ = Outcome::Running;
    if (direction_ == Direction::Read) {
        // The look at the radio before a write belongs to the write.
        user_.setTitle(
            localized(options_.readInto ? FixedText::CloneTitleWrite : FixedText::CloneTitleRead));
    } else {
        user_.setTitle(localized(FixedText::CloneTitleWrite));
        st_.channels = std::clamp(app_.channelCount(), 0, kMaxChannels);
    }
    resetProgress();
    st_.retries = 0;
    st_.scanIndex = 0;
    st_.strayReplies = 0;
    st_.startPort = app_.portNumber;
    st_.rowsSent = false;
    mismatched_.clear();
    lineErrors_ = 0;
    reReads_ = 0;
    furthestSent_ = 0;
    anyAcked_ = false;
    cause_ = Cause::None;
    portFailed_ = false;
    portGone_ = false;
    staging_ = options_.readInto ? *options_.readInto : app_.image;
    openAndStart();
}

void CloneTransfer::openAndStart() {
    if (line_.isOpen())
        line_.close();
    sendTimer_.stop();
    waitTimer_.stop();
    quietLimitTimer_.stop();
    st_.phase = Phase::Handshake;
    st_.repeated = false;
    // Whether a cable echoes is a matter of this port.
    answered_ = 0;
    echoed_ = 0;
    lastSent_.clear();
    heard_.clear();
    std::string error;
    if (!line_.open(app_.portNumber, kLineSettings, error)) {
        // Nothing can be sent on this port. Retrying it would only fail
        // again, so the attempt counts as a time-out with the budget spent:
        // the scan moves on to the next port, or the question comes.
        st_.wait = Wait::Question;
        portError_ = error;
        portFailed_ = true;
        st_.retries = kRetryBudget;
        portErrorOut_ = user_.showsPortErrorLater();
        user_.showPortError({error, localized(FixedText::PortErrorTitle)});
        if (!portErrorOut_)
            moveOnAfterPortError();
        return;
    }
    portGone_ = false;
    line_.flush();
    resetProgress();
    restartAtHandshake();
    sendWhenDue();
}

void CloneTransfer::restartAtHandshake() {
    // Everything again from the handshake: every row goes out (or is read) again.
    st_.phase = Phase::Handshake;
    st_.repeated = false;
    rowsDone_ = false;
    reReads_ = 0;
    cursor_ = RowCursor();
    pendingRow_.clear();
    readings_.clear();
}

// ---- Sending ----------------------------------------------------------------

const CloneTransfer::PhaseRule& CloneTransfer::rule() const {
    using P = Phase;
    using O = Outgoing;
    using C = CloneTransfer;
    // Indexed by Phase. Rows answered by an Ack go on to the next row; the
    // row's step turns to the pass after the last one.
    static const PhaseRule read[] = {
        {O::Handshake, kAckLength, true, P::Ident, nullptr, true},
        {O::IdentRequest, kIdentReplyLength, false, P::IdentAck, &C::keepIdentCount},
        {O::Ack, kAckLength, true, P::RowRequest, &C::startRows},
        {O::ReadRequest, kReadReplyLength, false, P::RowAck, &C::holdRow},
        {O::Ack, kAckLength, true, P::RowRequest, &C::keepRow},
        {O::ReadRequest, kReadReplyLength, false, P::VerifyAck, &C::holdRow},
        {O::Ack, kAckLength, true, P::VerifyRequest, &C::judgeReadingAgain},
        {O::EndMark, 0, false, P::Finished},
        {O::EndMark, 0, false, P::Finished},
    };
    static const PhaseRule write[] = {
        {O::Handshake, kAckLength, true, P::Ident, nullptr, true},
        {O::IdentRequest, kIdentReplyLength, false, P::IdentAck},
        {O::Ack, kAckLength, true, P::RowRequest, &C::startRows},
        {O::WriteRow, kAckLength, true, P::RowRequest, &C::rowWritten},
        {O::Ack, kAckLength, true, P::RowRequest, &C::keepRow}, // a write sends no row Ack
        {O::ReadRequest, kReadReplyLength, false, P::VerifyAck, &C::holdRow},
        {O::Ack, kAckLength, true, P::VerifyRequest, &C::compareRow},
        {O::EndMark, 0, false, P::Finished},
        {O::EndMark, 0, false, P::Finished},
    };
    static_assert(std::size(read) == static_cast<std::size_t>(Phase::Finished) + 1);
    static_assert(std::size(write) == std::size(read));
    return (direction_ == Direction::Read ? read : write)[static_cast<std::size_t>(st_.phase)];
}

clone::Bytes CloneTransfer::bytesOf(Outgoing message) const {
    switch (message) {
    case Outgoing::Handshake:
        return handshakeMessage();
    case Outgoing::IdentRequest:
        return identRequestMessage();
    case Outgoing::Ack:
        return ackMessage();
    case Outgoing::ReadRequest:
        return readRequest(cursor_.row());
    case Outgoing::WriteRow:
        return writeMessage(cursor_.row(), app_.image);
    case Outgoing::EndMark:
        break;
    }
    return endMarkMessage();
}

void CloneTransfer::sendWhenDue() {
    st_.wait = Wait::Send;
    sendTimer_.start(kSendTickMs);
}

void CloneTransfer::onSendTick() {
    // The tick runs only while a message is due, never while a reply is awaited.
    sendTimer_.stop();
    if (outcome_ == Outcome::Running && st_.wait == Wait::Send)
        sendNow();
}

void CloneTransfer::onQuietLimit() {
    quietLimitTimer_.stop();
    if (outcome_ == Outcome::Running && st_.wait == Wait::Quiet)
        quietWaitTooLong();
}

void CloneTransfer::sendNow() {
    const PhaseRule& r = rule();
    const clone::Bytes message = bytesOf(r.message);
    judgeEcho();
    line_.arm(r.replyLength);
    line_.send(message);
    lastSent_ = message;
    sentLength_ = static_cast<int>(message.size());
    if (r.message == Outgoing::WriteRow) {
        st_.rowsSent = true;
        furthestSent_ = std::max(furthestSent_, cursor_.position() + 1);
    }

    if (st_.phase == Phase::EndMark) {
        waitTimer_.stop();
        line_.drain(kEndMarkGrace);
        line_.close();
        st_.phase = Phase::Finished;
        st_.wait = Wait::Nothing;
        outcome_ = Outcome::Completed;
        complete();
        waitTimer_.start(kImmediateMs); // its tick closes the window
        return;
    }
    st_.wait = Wait::Reply;
    waitTimer_.start(kReplyTimeoutMs);
}

// ---- Replies ----------------------------------------------------------------

bool CloneTransfer::cameTooSoon(std::chrono::microseconds sinceSend) const {
    // The radio answers once it has heard the whole message, and its first
    // byte takes a byte time more; half a byte time is left for the two
    // ends' clocks. Anything sooner is the rest of an earlier answer.
    return sinceSend < lineTime(sentLength_) + kByteTime / 2;
}

void CloneTransfer::onReply(std::span<const std::uint8_t> reply,
                            std::chrono::microseconds sinceSend) {
    if (outcome_ != Outcome::Running)
        return;
    heard_.insert(heard_.end(), reply.begin(), reply.end());
    if (st_.wait == Wait::Quiet) {
        quietByte(reply);
        return;
    }
    if (st_.wait != Wait::Reply)
        return;
    waitTimer_.stop();

    const PhaseRule& r = rule();
    if (r.replyLength == 0)
        return;
    const bool good =
        !cameTooSoon(sinceSend) &&
        (r.replyIsAck ? isAck(reply) : static_cast<int>(reply.size()) == r.replyLength);
    if (!good && r.straysFirst && st_.strayReplies < kMaxStrayHandshakeReplies) {
        // Stray bytes before the radio's first Ack are let through.
        ++st_.strayReplies;
        waitTimer_.start(kReplyTimeoutMs);
        return;
    }
    if (!good) {
        fail(Cause::WrongAnswer);
        return;
    }
    if (st_.repeated) {
        startQuiet(QuietPurpose::ConfirmReply, reply);
        return;
    }
    take(reply);
}

void CloneTransfer::take(std::span<const std::uint8_t> reply) {
    st_.repeated = false;
    const PhaseRule& r = rule();
    if (r.replyLength == 0)
        return;
    Phase next = r.next;
    if (r.onAnswer && !(this->*r.onAnswer)(reply, next))
        return;
    st_.phase = next;
    moveOn();
}

bool CloneTransfer::keepIdentCount(Reply reply, Phase&) {
    pendingCount_ = reply[kIdentChannelCountByte];
    if (!agreesWithAnEarlierReading(clone::Bytes{pendingCount_}))
        return false;
    pendingChannels_ = identChannelCount(reply);
    return true;
}

bool CloneTransfer::startRows(Reply, Phase&) {
    readings_.clear();
    if (direction_ == Direction::Read) {
        st_.channels = pendingChannels_;
        cursor_ = RowCursor(readOrder(st_.channels));
        progressMaximum_ = cursor_.size();
        progressValue_ = std::min(progressValue_, progressMaximum_);
        user_.setProgressMaximum(progressMaximum_);
    } else {
        cursor_ = RowCursor(writeOrder(st_.channels));
    }
    return true;
}

bool CloneTransfer::holdRow(Reply reply, Phase&) {
    const auto data = reply.subspan(kReadReplyDataOffset, kRowSize);
    pendingRow_.assign(data.begin(), data.end());
    return agreesWithAnEarlierReading(pendingRow_);
}

bool CloneTransfer::keepRow(Reply, Phase& next) {
    // The Ack after the data came: now the row is kept.
    std::copy(pendingRow_.begin(), pendingRow_.end(), staging_.row(cursor_.row()).begin());
    pendingRow_.clear();
    readings_.clear();
    advanceProgress();
    cursor_.advance();
    if (cursor_.atEnd())
        next = afterLastRow();
    return true;
}

bool CloneTransfer::rowWritten(Reply, Phase& next) {
    anyAcked_ = true;
    advanceProgress();
    cursor_.advance();
    if (cursor_.atEnd())
        next = afterLastRow();
    return true;
}

bool CloneTransfer::compareRow(Reply, Phase& next) {
    // The Ack after the data came: now the row is judged. A difference
    // is read again before the radio is blamed for it: a byte changed on
    // the line reads right the next time, a row stored wrongly does not.
    const bool agrees =
        readBackMatches(cursor_.row(), app_.image,
                        std::span<const std::uint8_t, kRowSize>(pendingRow_.data(), kRowSize));
    pendingRow_.clear();
    readings_.clear();
    if (!agrees && reReads_ < kVerifyReReads) {
        ++reReads_;
        return true; // the same row again
    }
    if (!agrees)
        mismatched_.push_back(cursor_.row());
    else if (reReads_ > 0)
        ++lineErrors_;
    reReads_ = 0;
    advanceProgress();
    cursor_.advance();
    if (cursor_.atEnd())
        next = Phase::EndMark;
    return true;
}

CloneTransfer::Phase CloneTransfer::afterLastRow() {
    if (direction_ == Direction::Read) {
        mismatched_.clear();
        lineErrors_ = 0;
        reReads_ = 0;
        otherReading_.clear();
        readings_.clear();
        std::vector<int> again = rowsToReadAgain();
        if (again.empty())
            return Phase::EndMark;
        // Back over those rows before the end mark, in the same transfer.
        progressMaximum_ += static_cast<int>(again.size());
        user_.setProgressMaximum(progressMaximum_);
        cursor_ = RowCursor(std::move(again));
        return Phase::VerifyRequest;
    }
    rowsDone_ = true;
    if (options_.verify) {
        // Back over the same rows before the end mark, in the same transfer.
        cursor_ = RowCursor(writeOrder(st_.channels));
        mismatched_.clear();
        lineErrors_ = 0;
        reReads_ = 0;
        readings_.clear();
        return Phase::VerifyRequest;
    }
    return Phase::EndMark;
}

std::vector<int> CloneTransfer::rowsToReadAgain() const {
    if (!options_.writing)
        return {};
    // A row that reads as the write will leave it is read back after the
    // write; any other reading may hold a byte the line changed.
    const RadioImage after = radioAfterWrite(staging_, *options_.writing, options_.writingChannels);
    const std::vector<int> written = writeOrder(options_.writingChannels);
    std::vector<int> again;
    for (const int row : readOrder(st_.channels)) {
        const bool rewritten = std::find(written.begin(), written.end(), row) != written.end();
        if (!rewritten ||
            !std::equal(staging_.row(row).begin(), staging_.row(row).end(), after.row(row).begin()))
            again.push_back(row);
    }
    return again;
}

bool CloneTransfer::judgeReadingAgain(Reply, Phase& next) {
    // Two readings that agree are the row; three that all differ are not
    // known, and the read ends without a backup.
    const auto kept = staging_.row(cursor_.row());
    const clone::Bytes reading = std::move(pendingRow_);
    pendingRow_.clear();
    readings_.clear();
    bool known = std::equal(reading.begin(), reading.end(), kept.begin());
    if (!known && reReads_ == 0) {
        ++reReads_;
        otherReading_ = reading;
        return true; // the same row again
    }
    if (!known && reading == otherReading_) {
        std::copy(reading.begin(), reading.end(), kept.begin());
        known = true;
    }
    if (!known)
        mismatched_.push_back(cursor_.row());
    else if (reReads_ > 0)
        ++lineErrors_;
    reReads_ = 0;
    otherReading_.clear();
    advanceProgress();
    cursor_.advance();
    if (cursor_.atEnd())
        next = Phase::EndMark;
    return true;
}

bool CloneTransfer::agreesWithAnEarlierReading(const clone::Bytes& reading) {
    // Only data asked for again after its Ack failed is compared; on a clean
    // line every reading is the first.
    if (readings_.empty() ||
        std::find(readings_.begin(), readings_.end(), reading) != readings_.end())
        return true;
    readings_.push_back(reading);
    fail(Cause::WrongAnswer);
    return false;
}

void CloneTransfer::moveOn() {
    if (st_.phase == Phase::EndMark) {
        // The end mark waits for the tick, so the completion does not run
        // inside a reception event.
        sendWhenDue();
        return;
    }
    // Everything else goes out at once, straight from the reply.
    sendNow();
}

// ---- Faults -----------------------------------------------------------------

void CloneTransfer::fail(Cause why) {
    cause_ = why;
    waitTimer_.stop();
    sendTimer_.stop();
    quietLimitTimer_.stop();
    if (st_.retries < kRetryBudget && line_.isOpen()) {
        ++st_.retries;
        // Data followed by a failed Ack is not kept but asked for again, and
        // the next reading must agree with this one (or a later one).
        if (st_.phase == Phase::RowAck || st_.phase == Phase::VerifyAck) {
            st_.phase = st_.phase == Phase::RowAck ? Phase::RowRequest : Phase::VerifyRequest;
            readings_.push_back(pendingRow_);
            pendingRow_.clear();
        } else if (st_.phase == Phase::IdentAck) {
            st_.phase = Phase::Ident;
            if (direction_ == Direction::Read)
                readings_.push_back(clone::Bytes{pendingCount_});
        }
        startQuiet(QuietPurpose::BeforeRetry);
        return;
    }
    if (st_.phase == Phase::Handshake && scanNextPort())
        return;
    askRetry();
}

void CloneTransfer::startQuiet(QuietPurpose purpose, std::span<const std::uint8_t> reply) {
    quietPurpose_ = purpose;
    heldReply_.assign(reply.begin(), reply.end());
    extraBytes_.clear();
    st_.wait = Wait::Quiet;
    // Before a retry whatever is in goes anyway; after a repeat's reply the
    // bytes already behind it are the first sign of a second answer.
    if (purpose == QuietPurpose::BeforeRetry)
        line_.flush();
    line_.arm(1);
    sendTimer_.stop();
    waitTimer_.start(quietWindowMs());
    quietLimitTimer_.start(kQuietWaitLimitMs);
}

int CloneTransfer::quietWindowMs() const {
    return quietPurpose_ == QuietPurpose::BeforeRetry ? kQuietBeforeRetryMs : kQuietAfterRetryMs;
}

void CloneTransfer::quietByte(std::span<const std::uint8_t> bytes) {
    // Not quiet yet: the window starts again.
    waitTimer_.start(quietWindowMs());
    if (quietPurpose_ == QuietPurpose::ConfirmReply)
        extraBytes_.insert(extraBytes_.end(), bytes.begin(), bytes.end());
}

void CloneTransfer::quietWaitTooLong() {
    // A line that never falls quiet: a reply cannot be trusted on it, and a
    // retry goes ahead regardless (and fails again if it must).
    waitTimer_.stop();
    if (quietPurpose_ == QuietPurpose::ConfirmReply) {
        fail(Cause::WrongAnswer);
        return;
    }
    line_.flush();
    st_.repeated = true;
    sendNow();
}

void CloneTransfer::quietWindowEnded() {
    waitTimer_.stop();
    quietLimitTimer_.stop();
    line_.flush();
    if (quietPurpose_ == QuietPurpose::BeforeRetry) {
        st_.repeated = true;
        sendWhenDue();
        return;
    }
    // The radio may have answered every copy of the message: those answers
    // are the same bytes. Anything else means the reply was made of the
    // wrong bytes (a late answer to something earlier in front of it).
    const std::size_t n = heldReply_.size();
    bool same = n > 0 && extraBytes_.size() % n == 0;
    for (std::size_t i = 0; same && i < extraBytes_.size(); ++i)
        same = extraBytes_[i] == heldReply_[i % n];
    clone::Bytes reply = std::move(heldReply_);
    if (!same) {
        // The radio answers in turn, so the last bytes are its answer to the
        // repeat. A row asked for again after its Ack failed has an earlier
        // reading; when those last bytes agree with it, they are the row.
        clone::Bytes all = std::move(reply);
        all.insert(all.end(), extraBytes_.begin(), extraBytes_.end());
        reply.assign(all.end() - static_cast<std::ptrdiff_t>(n), all.end());
        const bool readingRow = rule().message == Outgoing::ReadRequest;
        const bool rowAgain = readingRow && !readings_.empty() && n == kReadReplyLength;
        if (!rowAgain || std::find(readings_.begin(), readings_.end(),
                                   clone::Bytes(reply.begin() + kReadReplyDataOffset,
                                                reply.end())) == readings_.end()) {
            heldReply_.clear();
            extraBytes_.clear();
            fail(Cause::WrongAnswer);
            return;
        }
    }
    heldReply_.clear();
    extraBytes_.clear();
    take(reply);
}

void CloneTransfer::onWaitTick() {
    if (st_.phase == Phase::Finished) {
        waitTimer_.stop();
        if (outcome_ == Outcome::Completed || outcome_ == Outcome::VerifyFailed)
            user_.closeWindow();
        return;
    }
    if (outcome_ != Outcome::Running) {
        waitTimer_.stop();
        return;
    }
    switch (st_.wait) {
    case Wait::Quiet:
        quietWindowEnded();
        return;
    case Wait::Reply: {
        waitTimer_.stop();
        // No reply in time: nothing at all, or the start of one too short.
        Cause why =
            heard_.empty() && line_.bytesWaiting() == 0 ? Cause::NoAnswer : Cause::WrongAnswer;
        if (portFailed_)
            why = Cause::PortNotOpened;
        portFailed_ = false;
        fail(why);
        return;
    }
    case Wait::Port:
        pollPort();
        return;
    case Wait::Nothing:
    case Wait::Send:
    case Wait::Question:
        waitTimer_.stop();
        return;
    }
}

bool CloneTransfer::scanNextPort() {
    const std::vector<std::string> names = ports_.listPorts();
    if (names.empty() || names.front().empty())
        return false;
    while (st_.scanIndex < static_cast<int>(names.size())) {
        const auto number = portNumberFromText(names[st_.scanIndex]);
        ++st_.scanIndex;
        if (!number)
            continue; // an entry without a port number cannot be tried
        if (line_.isOpen())
            line_.close();
        app_.portNumber = static_cast<std::uint8_t>(*number);
        user_.setPortPanel(localized(FixedText::StatusPortPrefix) + std::to_string(*number));
        openAndStart();
        return true;
    }
    return false;
}

void CloneTransfer::askRetry() {
    judgeEcho();
    if (!line_.isOpen()) {
        std::string ignored;
        if (line_.open(app_.portNumber, kLineSettings, ignored))
            portGone_ = false;
    }
    // Nothing that arrives while the question is out is judged: the answer
    // decides what comes next, and a retry empties the line first. The
    // machine returns here; the answer comes from the event loop.
    sendTimer_.stop();
    waitTimer_.stop();
    quietLimitTimer_.stop();
    st_.wait = Wait::Question;
    user_.askRetry(
        {localized(FixedText::CloneRetryQuestion), localized(FixedText::TitleError), causeLine()});
}

void CloneTransfer::portErrorSeen() {
    if (outcome_ != Outcome::Running || !portErrorOut_)
        return;
    portErrorOut_ = false;
    moveOnAfterPortError();
}

void CloneTransfer::moveOnAfterPortError() {
    st_.wait = Wait::Reply;
    waitTimer_.start(kImmediateMs);
}

void CloneTransfer::answerRetry(RetryAnswer answer) {
    if (outcome_ != Outcome::Running || st_.wait != Wait::Question || portErrorOut_)
        return;
    if (answer == RetryAnswer::Cancel) {
        cancel();
        return;
    }
    // Everything again from the handshake, with a fresh budget.
    st_.retries = 0;
    resetProgress();
    if (!line_.isOpen()) {
        // A port that went away with the line (an adapter that
        // re-enumerates) is given a moment to come back.
        if (portGone_)
            awaitPort();
        else
            openAndStart();
        return;
    }
    restartAtHandshake();
    startQuiet(QuietPurpose::BeforeRetry);
}

void CloneTransfer::cancel() {
    if (st_.phase == Phase::Handshake) {
        app_.portNumber = static_cast<std::uint8_t>(st_.startPort);
        user_.setPortPanel(localized(FixedText::StatusPortPrefix) + std::to_string(st_.startPort));
    }
    outcome_ = Outcome::Cancelled;
    st_.phase = Phase::Finished;
    st_.wait = Wait::Nothing;
    stopAll();
    const std::string caution = resString(str::kCaution, app_.languageIndex);
    if (unverified() && !options_.verify)
        // Every row acknowledged; only the end mark did not go out.
        user_.showPartlyWritten({localized(FixedText::WrittenNotClosed), caution, causeLine()});
    else if (unverified())
        user_.showVerifyFailed({localized(FixedText::VerifyUnfinishedText), caution, causeLine()});
    else if (partlyWritten())
        user_.showPartlyWritten(
            {localized(partlyWrittenKnown() ? FixedText::ClonePartlyWritten
                                            : FixedText::ClonePartlyWrittenMaybe),
             caution, causeLine()});
    else if (direction_ == Direction::Write)
        user_.showNothingWritten({localized(FixedText::CloneNothingWritten),
                                  localized(FixedText::ModelName), causeLine()});
    user_.closeWindow();
}

void CloneTransfer::awaitPort() {
    st_.wait = Wait::Port;
    portPolls_ = 0;
    user_.waitingForPort(
        fillIn(localized(FixedText::WaitingForPort),
               {localized(FixedText::StatusPortPrefix) + std::to_string(app_.portNumber),
                std::to_string(kPortReturnLimitMs / 1000)}));
    waitTimer_.start(kPortPollMs);
}

void CloneTransfer::pollPort() {
    ++portPolls_;
    std::string error;
    const bool back = line_.open(app_.portNumber, kLineSettings, error);
    if (!back && portPolls_ * kPortPollMs < kPortReturnLimitMs)
        return; // the timer ticks again
    waitTimer_.stop();
    portGone_ = false;
    user_.waitingForPort({});
    if (!back) {
        openAndStart(); // the port error, then the question
        return;
    }
    line_.flush();
    resetProgress();
    restartAtHandshake();
    sendWhenDue();
}

void CloneTransfer::lineFailed(const std::string& error) {
    if (outcome_ != Outcome::Running || st_.phase == Phase::Finished || st_.wait == Wait::Port)
        return;
    if (st_.phase == Phase::EndMark && direction_ == Direction::Read) {
        // A read has every row it came for, each followed by its Ack; only
        // the end mark, which has no answer, was still to go. (A write says
        // that the radio did not hear its end mark.)
        sendTimer_.stop();
        sendNow();
        return;
    }
    user_.lineLost(error);
    // Retrying on a line that is gone is pointless: the scan or the question
    // follows, and the question reopens the port.
    st_.retries = kRetryBudget;
    portGone_ = true;
    if (st_.wait != Wait::Question)
        fail(Cause::LineLost);
    else
        cause_ = Cause::LineLost;
}

// ---- The end ----------------------------------------------------------------

void CloneTransfer::complete() {
    if (direction_ == Direction::Write) {
        if (!mismatched_.empty()) {
            // Never "Writing completed!" for a radio that does not hold what was sent.
            outcome_ = Outcome::VerifyFailed;
            user_.showVerifyFailed({verifyFailedText(mismatched_, app_.languageIndex),
                                    localized(FixedText::TitleError), lineErrorsText()});
            return;
        }
        user_.showCompleted({localized(FixedText::WritingCompleted),
                             localized(FixedText::ModelName), lineErrorsText()});
        return;
    }
    if (!mismatched_.empty()) {
        // Rows whose readings never agreed: no image, no backup.
        outcome_ = Outcome::VerifyFailed;
        return;
    }
    const std::vector<int> read = readOrder(st_.channels);
    if (options_.readInto) {
        // Only what the radio sent; the document is not touched.
        for (const int row : read)
            std::copy_n(staging_.row(row).begin(), kRowSize, options_.readInto->row(row).begin());
        return;
    }
    // Channel rows the grid is going to show that the radio did not send
    // hold a new document's empty channels, never the previous document's
    // rows under the radio's channel maps.
    const int count = staging_.settings().channelCount();
    const bool countIsChannels = count > 0 && count <= kMaxChannels;
    const int shown = countIsChannels ? count : std::clamp(app_.channelCount(), 0, kMaxChannels);
    for (int row = 0; row < shown; ++row)
        if (std::find(read.begin(), read.end(), row) == read.end())
            staging_.channel(row).clear();
    for (int row = 0; row <= kLastTransferRow; ++row)
        std::copy_n(staging_.row(row).begin(), kRowSize, app_.image.row(row).begin());
    if (countIsChannels)
        app_.gridRows = count + 1;
    // The document and its backup first: nothing waits for the box.
    user_.readApplied();
    user_.showCompleted({localized(FixedText::ReadingCompleted), localized(FixedText::ModelName)});
}

std::string CloneTransfer::lineErrorsText() const {
    return lineErrors_ == 0
               ? std::string()
               : fillIn(localized(FixedText::VerifyLineErrors), {std::to_string(lineErrors_)});
}

void CloneTransfer::stopAll() {
    sendTimer_.stop();
    waitTimer_.stop();
    quietLimitTimer_.stop();
    if (line_.isOpen())
        line_.close();
}

void CloneTransfer::shutdown() {
    if (outcome_ == Outcome::Running)
        outcome_ = Outcome::Cancelled;
    st_.phase = Phase::Finished;
    st_.wait = Wait::Nothing;
    stopAll();
}

} // namespace rv47
