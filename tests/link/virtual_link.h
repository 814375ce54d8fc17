#pragma once

// A transfer in virtual time: fake timers, a fake serial line with radios
// (the simulator's radio model) on some of its ports, a scripted user, and
// a loop that moves the clock from one event to the next. Bytes take their
// true line time, so time-outs, late replies and retries happen as on a
// cable, only instantly.

#include "link/clone_transfer.h"
#include "radio_model.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rv47::test {

using Micros = std::int64_t;
// One start bit, eight data bits and two stop bits make 11; 11 / 9600 s is 1145.8 microseconds,
// rounded up.
inline constexpr Micros kByteTime = 1146; // 11 bits at 9600 bit/s
inline constexpr Micros kMs = 1000;

struct VirtualClock {
    Micros now = 0;
};

// A repeating timer that does nothing by itself: the loop reads nextDue() and calls fire() when
// the clock has got there.
class FakeTimer : public TransferTimer {
public:
    explicit FakeTimer(VirtualClock& clock) : clock_(clock) {}

    void setHandler(std::function<void()> onTick) override { onTick_ = std::move(onTick); }
    // Starting a running timer sets a new due time counted from now, replacing the old one.
    void start(int intervalMs) override {
        active_ = true;
        interval_ = intervalMs * kMs;
        due_ = clock_.now + interval_;
        ++generation_;
    }
    void stop() override {
        active_ = false;
        ++generation_;
    }
    bool isActive() const override { return active_; }

    std::optional<Micros> nextDue() const {
        return active_ ? std::optional<Micros>(due_) : std::nullopt;
    }
    int fires = 0;

    void fire() {
        ++fires;
        // Remembered because the handler may stop or restart this very timer, and both raise the
        // generation.
        const auto generation = generation_;
        if (onTick_)
            onTick_();
        // A restart in the handler has set its own due time; adding the interval again would make
        // it 300 ms instead of 200 for a 100 ms timer restarted at 100. Otherwise the next tick
        // counts from the last due time, not from now, so ticks passed over by drain() are made up
        // one by one.
        if (active_ && generation == generation_)
            due_ += interval_;
    }

private:
    VirtualClock& clock_;
    std::function<void()> onTick_;
    bool active_ = false;
    Micros interval_ = 0;
    Micros due_ = 0;
    std::uint64_t generation_ = 0;
};

/// A port of the fake computer: a radio on its cable, or nothing.
struct FakePort {
    std::shared_ptr<sim::RadioModel> radio; // null: nothing answers
    bool openFails = false;
    std::string openError = "Permission denied";
    bool echoes = false;  // the cable sends every byte back as it goes out
    Micros goneUntil = 0; // the device is not there before this moment
};

struct SentMessage {
    int port = 0;
    Micros at = 0;
    clone::Bytes bytes;
};

class FakeLine : public SerialLine {
public:
    explicit FakeLine(VirtualClock& clock) : clock_(clock) {}

    std::map<int, FakePort> ports;
    std::vector<SentMessage> sent;
    std::vector<Micros> flushes;
    int deliveries = 0;
    bool inReply = false; // the machine's reply handler is running
    /// Changes the radio's answer to message n (1 = the first it received).
    std::function<void(int n, sim::Answer& answer)> spoil;

    void setHandlers(ReceiveHandler onReceive, FailureHandler onFailure) override {
        onReceive_ = std::move(onReceive);
        onFailure_ = std::move(onFailure);
    }
    bool open(int portNumber, std::string_view settings, std::string& error) override {
        settings_ = std::string(settings);
        auto it = ports.find(portNumber);
        if (it == ports.end()) {
            error = "No such file or directory";
            return false;
        }
        if (it->second.openFails) {
            error = it->second.openError;
            return false;
        }
        if (clock_.now < it->second.goneUntil) {
            error = "No such file or directory";
            return false;
        }
        close();
        open_ = portNumber;
        return true;
    }
    bool isOpen() const override { return open_ != 0; }
    void close() override {
        open_ = 0;
        armed_ = 0;
        pending_.clear();
        received_.clear();
        failureAt_.reset();
        vanishMs_ = 0;
        lineFreeOut_ = lineFreeIn_ = 0;
    }
    /// Drops what has arrived; bytes still on their way come in later.
    void flush() override {
        armed_ = 0;
        flushes.push_back(clock_.now);
        arrive(clock_.now);
        received_.clear();
    }
    void send(std::span<const std::uint8_t> bytes) override {
        if (!isOpen())
            return;
        lastSend_ = clock_.now;
        sent.push_back({open_, clock_.now, clone::Bytes(bytes.begin(), bytes.end())});
        if (ports[open_].echoes) {
            Micros at = std::max(clock_.now, lineFreeOut_);
            for (std::uint8_t b : bytes)
                pending_.push_back({at += kByteTime, b});
        }
        auto& radio = ports[open_].radio;
        if (!radio || (failureAt_ && clock_.now >= *failureAt_))
            return; // nothing on the cable, or the radio has hung up
        Micros at = std::max(clock_.now, lineFreeOut_);
        for (std::uint8_t b : bytes) {
            at += kByteTime;
            auto answer = radio->receive(b);
            if (!answer)
                continue;
            if (spoil)
                spoil(radio->messageCount(), *answer);
            Micros t = std::max(at + answer->delayMs * kMs, lineFreeIn_);
            for (std::uint8_t r : answer->bytes) {
                t += kByteTime;
                pending_.push_back({t, r});
            }
            lineFreeIn_ = t;
            if (answer->hangUpAfter) {
                failureAt_ = t;
                vanishMs_ = answer->vanishMs;
            }
        }
        lineFreeOut_ = at;
        std::stable_sort(pending_.begin(), pending_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    void arm(int count) override { armed_ = count; }
    int bytesWaiting() const override { return static_cast<int>(received_.size()); }
    void drain(std::chrono::milliseconds grace) override {
        clock_.now = std::max(clock_.now, lineFreeOut_) + grace.count() * kMs;
    }

    // The loop's side.
    int openPort() const { return open_; }
    const std::string& lastSettings() const { return settings_; }
    std::optional<Micros> nextEvent() const {
        std::optional<Micros> next = failureAt_;
        if (!pending_.empty() && (!next || pending_.front().first < *next))
            next = pending_.front().first;
        return next;
    }
    bool arrive(Micros now) {
        bool moved = false;
        while (!pending_.empty() && pending_.front().first <= now) {
            received_.push_back(pending_.front());
            pending_.pop_front();
            moved = true;
        }
        return moved;
    }
    /// One delivery, a hang-up, or nothing; true when something happened.
    bool act(Micros now) {
        const bool moved = arrive(now);
        if (isOpen() && armed_ > 0 && static_cast<int>(received_.size()) >= armed_) {
            clone::Bytes reply;
            for (int i = 0; i < armed_; ++i)
                reply.push_back(received_[static_cast<std::size_t>(i)].second);
            const std::chrono::microseconds sinceSend(received_.front().first - lastSend_);
            received_.erase(received_.begin(), received_.begin() + armed_);
            ++deliveries;
            inReply = true;
            if (onReceive_)
                onReceive_(reply, sinceSend);
            inReply = false;
            return true;
        }
        if (failureAt_ && *failureAt_ <= now) {
            if (vanishMs_ > 0)
                ports[open_].goneUntil = now + vanishMs_ * kMs;
            close();
            if (onFailure_)
                onFailure_("Input/output error");
            return true;
        }
        return moved;
    }

private:
    VirtualClock& clock_;
    ReceiveHandler onReceive_;
    FailureHandler onFailure_;
    int open_ = 0;
    int armed_ = 0;
    std::string settings_;
    std::deque<std::pair<Micros, std::uint8_t>> pending_;
    std::deque<std::pair<Micros, std::uint8_t>> received_;
    Micros lastSend_ = 0;
    std::optional<Micros> failureAt_;
    int vanishMs_ = 0;
    Micros lineFreeOut_ = 0;
    Micros lineFreeIn_ = 0;
};

class FakePortList : public PortList {
public:
    std::vector<std::string> names{""};
    std::vector<std::string> listPorts() override { return names; }
};

class ScriptedUser : public TransferUser {
public:
    std::deque<RetryAnswer> answers; // Cancel once they run out
    bool questionOpen = false;       // asked, not yet answered
    const bool* inReply = nullptr;   // the line's: a reply handler is running
    int askedInReply = 0;            // questions asked from a reply handler

    std::string title;
    std::string percent;
    std::vector<std::string> percents;
    int maximum = -1;
    int value = -1;
    std::vector<int> maxima;
    std::vector<int> values;
    int overruns = 0; // times the bar's value stood above its maximum
    std::vector<std::string> panels;
    std::vector<TransferMessage> questions;
    std::vector<TransferMessage> portErrors;
    std::vector<TransferMessage> completions;
    std::vector<TransferMessage> partlyWritten;
    std::vector<TransferMessage> nothingWritten;
    std::vector<std::string> linesLost;
    std::vector<std::pair<Micros, std::string>> portWaits; // when, and what was shown
    const VirtualClock* clock = nullptr;
    int readsApplied = 0;
    bool closed = false;

    void setTitle(const std::string& t) override { title = t; }
    void setProgressMaximum(int m) override {
        maximum = m;
        maxima.push_back(m);
        if (value > maximum)
            ++overruns;
    }
    void setProgressValue(int v) override {
        value = v;
        values.push_back(v);
        if (value > maximum)
            ++overruns;
    }
    void setPercentText(const std::string& t) override {
        percent = t;
        percents.push_back(t);
    }
    void setPortPanel(const std::string& t) override { panels.push_back(t); }
    void showPortError(const TransferMessage& m) override { portErrors.push_back(m); }
    void askRetry(const TransferMessage& m) override {
        questions.push_back(m);
        questionOpen = true;
        if (inReply && *inReply)
            ++askedInReply;
    }
    RetryAnswer nextAnswer() {
        questionOpen = false;
        if (answers.empty())
            return RetryAnswer::Cancel;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
    void showCompleted(const TransferMessage& m) override { completions.push_back(m); }
    void showPartlyWritten(const TransferMessage& m) override { partlyWritten.push_back(m); }
    void readApplied() override { ++readsApplied; }
    void closeWindow() override { closed = true; }
    void lineLost(const std::string& e) override { linesLost.push_back(e); }
    void showNothingWritten(const TransferMessage& m) override { nothingWritten.push_back(m); }
    void waitingForPort(const std::string& t) override {
        portWaits.emplace_back(clock ? clock->now : 0, t);
    }
};

/// Everything a transfer runs on, and the loop that runs it.
class VirtualLink {
public:
    VirtualClock clock;
    FakeLine line{clock};
    FakeTimer sendTimer{clock};
    FakeTimer waitTimer{clock};
    FakeTimer quietLimitTimer{clock};
    FakePortList portList;
    ScriptedUser user;
    bool stuck = false;
    VirtualLink() {
        user.clock = &clock;
        user.inReply = &line.inReply;
    }
    int events = 0; // turns of the loop

    CloneTransfer::Timers timers() { return {sendTimer, waitTimer, quietLimitTimer}; }

    /// Runs until the window closes, nothing is left to happen, or the limit.
    /// The user answers a question at once, once the handler that asked it
    /// has returned, through the machine's answerRetry().
    void run(CloneTransfer& transfer, Micros limit = 3600 * 1000 * kMs) {
        transfer.start();
        while (!user.closed && clock.now < limit) {
            ++events;
            if (user.questionOpen) {
                transfer.answerRetry(user.nextAnswer());
                continue;
            }
            if (line.act(clock.now))
                continue;
            std::optional<Micros> next = line.nextEvent();
            for (FakeTimer* t : {&sendTimer, &waitTimer, &quietLimitTimer})
                if (auto due = t->nextDue(); due && (!next || *due < *next))
                    next = due;
            if (!next)
                return;
            clock.now = std::max(clock.now, *next);
            if (line.act(clock.now))
                continue;
            bool fired = false;
            for (FakeTimer* t : {&waitTimer, &sendTimer, &quietLimitTimer})
                if (auto due = t->nextDue(); due && *due <= clock.now) {
                    t->fire();
                    fired = true;
                    break;
                }
            if (!fired) {
                stuck = true; // an event is due but nothing takes it
                return;
            }
        }
    }

    /// The messages sent, optionally only those starting with a byte.
    std::vector<SentMessage> sentStartingWith(std::uint8_t first) const {
        std::vector<SentMessage> out;
        for (const auto& m : line.sent)
            if (!m.bytes.empty() && m.bytes.front() == first)
                out.push_back(m);
        return out;
    }
};

} // namespace rv47::test
