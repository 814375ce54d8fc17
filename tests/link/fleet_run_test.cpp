// Many radios at once in virtual time: one clock, a fake line and timers per
// radio, the simulator's radio model on each. A seeded campaign puts faults
// on several lines in one run and judges every radio on its own; smaller
// cases cancel one radio, answer the changes, and start the next radio on a
// cable.

#include "link/fleet_run.h"
#include "link/write_check.h"
#include "model/settings.h"
#include "virtual_link.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

namespace rv47 {
namespace {

using test::FakeLine;
using test::FakeTimer;
using test::kMs;
using test::Micros;
using test::VirtualClock;

// A radio's memory: new-document values, band 400-480, channels that differ
// from radio to radio, 0x06 (the Ack byte) at both ends of every row.
sim::Memory radioMemory(unsigned seed, int channels) {
    AppState state;
    state.image.settings().set(Setting::ChannelCount, static_cast<std::uint8_t>(channels));
    setImageDefaults(state);
    state.image.identRow().setLowerLimit({0x40, 0x00});
    state.image.identRow().setUpperLimit({0x48, 0x00});
    for (int k = 0; k < channels; ++k) {
        auto row = state.image.row(k);
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = i == 0 || i == row.size() - 1
                         ? 0x06
                         : static_cast<std::uint8_t>((seed * 37 + k * 11 + i) % 0x99);
    }
    return state.image.bytes();
}

/// Radios on ports 1..N, each on its own fake line, all on one clock.
class VirtualFleet {
public:
    struct Radio {
        std::shared_ptr<sim::RadioModel> model;
        sim::Memory before;
        FakeLine* line = nullptr;
        std::vector<FakeTimer*> timers;
        std::vector<RadioImage> backups;
        std::vector<ImageDiff> asked;
    };

    VirtualClock clock;
    std::map<int, Radio> radios;
    bool stuck = false;

    void addRadio(int port, const sim::Memory& memory, sim::RadioOptions options = {}) {
        Radio& r = radios[port];
        r.before = memory;
        r.model = std::make_shared<sim::RadioModel>(memory, std::move(options));
    }
    /// The next radio on the same cable.
    void swapRadio(int port, const sim::Memory& memory) {
        Radio& r = radios.at(port);
        r.before = memory;
        r.model = std::make_shared<sim::RadioModel>(memory, sim::RadioOptions{});
        r.line->ports[port].radio = r.model;
    }

    std::unique_ptr<FleetRun> makeRun(const FleetPlan& plan) {
        std::vector<int> ports;
        for (const auto& [port, radio] : radios)
            ports.push_back(port);
        FleetRun::Hooks hooks;
        hooks.keepBackup = [this, ports](int slot, const RadioImage& image) {
            radios.at(ports.at(static_cast<std::size_t>(slot))).backups.push_back(image);
            return KeptBackup{true, "backup-" + std::to_string(slot), ""};
        };
        hooks.askChanges = [this, ports](int slot, const ImageDiff& diff) {
            radios.at(ports.at(static_cast<std::size_t>(slot))).asked.push_back(diff);
        };
        return std::make_unique<FleetRun>(
            plan, ports,
            [this](int port) {
                Radio& r = radios.at(port);
                auto line = std::make_unique<FakeLine>(clock);
                line->ports[port].radio = r.model;
                r.line = line.get();
                RadioLink link{std::move(line), std::make_unique<FakeTimer>(clock),
                               std::make_unique<FakeTimer>(clock),
                               std::make_unique<FakeTimer>(clock),
                               std::make_unique<FakeTimer>(clock)};
                r.timers = {static_cast<FakeTimer*>(link.waitTimer.get()),
                            static_cast<FakeTimer*>(link.sendTimer.get()),
                            static_cast<FakeTimer*>(link.quietLimitTimer.get()),
                            static_cast<FakeTimer*>(link.step.get())};
                return link;
            },
            hooks);
    }

    /// Moves the clock from event to event until until() holds or nothing is left.
    void run(const std::function<bool()>& until, Micros limit = 3600 * 1000 * kMs) {
        while (!until() && clock.now < limit) {
            if (actOnce())
                continue;
            std::optional<Micros> next;
            for (auto& [port, r] : radios) {
                if (!r.line)
                    continue;
                if (auto e = r.line->nextEvent(); e && (!next || *e < *next))
                    next = e;
                for (FakeTimer* t : r.timers)
                    if (auto due = t->nextDue(); due && (!next || *due < *next))
                        next = due;
            }
            if (!next)
                return;
            clock.now = std::max(clock.now, *next);
            if (actOnce())
                continue;
            if (!fireOne()) {
                stuck = true;
                return;
            }
        }
    }

private:
    bool actOnce() {
        for (auto& [port, r] : radios)
            if (r.line && r.line->act(clock.now))
                return true;
        return false;
    }
    bool fireOne() {
        for (auto& [port, r] : radios)
            for (FakeTimer* t : r.timers)
                if (auto due = t->nextDue(); due && *due <= clock.now) {
                    t->fire();
                    return true;
                }
        return false;
    }
};

FleetPlan writePlan(int channels) {
    FleetPlan plan;
    plan.image.bytes() = radioMemory(999, channels);
    for (int r : {1, 5}) // two empty channels travel in the short form
        if (r < channels)
            plan.image.channel(r).clear();
    plan.channels = channels;
    clone::prepareImageForWrite(plan.image);
    return plan;
}

RadioImage imageOf(const sim::Memory& m) {
    RadioImage image;
    image.bytes() = m;
    return image;
}

// Every row the read before the write moved is the radio's own.
bool backupHoldsOldMemory(const RadioImage& backup, const sim::Memory& before, int channels) {
    for (const int r : clone::readOrder(channels))
        if (!std::equal(backup.row(r).begin(), backup.row(r).end(), before.begin() + r * kRowSize))
            return false;
    return true;
}

enum class Ending { Truthful, SilentCorruption, FalseFailure, DirtyFailure, NoBackup, Stuck };

// One radio of a run, judged by what its memory holds now.
Ending judge(const FleetRadio& radio, const VirtualFleet::Radio& r, const FleetPlan& plan) {
    if (!radio.finished())
        return Ending::Stuck;
    const RadioImage after = imageOf(r.model->memory());
    const RadioImage expected =
        clone::radioAfterWrite(imageOf(r.before), plan.image, plan.channels);
    const bool untouched = after.bytes() == r.before;
    if (radio.radioRead() && (r.backups.size() != 1 ||
                              !backupHoldsOldMemory(r.backups.front(), r.before, plan.channels)))
        return Ending::NoBackup;
    switch (radio.outcome()) {
    case RadioOutcome::Verified:
        return after == expected ? Ending::Truthful : Ending::SilentCorruption;
    case RadioOutcome::VerifyFailed:
        return after == expected ? Ending::FalseFailure : Ending::Truthful;
    case RadioOutcome::NotWritten:
    case RadioOutcome::Refused:
    case RadioOutcome::Cancelled:
        return untouched ? Ending::Truthful : Ending::DirtyFailure;
    case RadioOutcome::PartlyWritten:
    case RadioOutcome::Unverified:
        return Ending::Truthful; // the radio may hold anything; the user is told so
    default:
        return Ending::DirtyFailure;
    }
}

// A corrupted byte in a reply too: the read before a write reads the rows
// the write changes twice, so no backup keeps it.
const sim::FaultKind kKinds[] = {
    sim::FaultKind::Drop,      sim::FaultKind::Short,   sim::FaultKind::Wrong,
    sim::FaultKind::Delay,     sim::FaultKind::Stray,   sim::FaultKind::Hangup,
    sim::FaultKind::Duplicate, sim::FaultKind::Garbage, sim::FaultKind::Corrupt,
    sim::FaultKind::Misstore,
};

TEST(FleetCampaign, FaultsOnSeveralLinesInOneRunLeaveEveryRadioTruthfulAndTheCleanOnesVerified) {
    constexpr int kChannels = 8;
    constexpr int kRadios = 12;
    constexpr int kSeeds = 40;
    // The read before the write (the rows the write changes read twice), the
    // write and its read-back, end marks included.
    const int messages = (3 + 17 * 2 + 17 * 2 + 1) + (3 + 17 * 3 + 1);
    std::map<Ending, int> endings;
    std::map<RadioOutcome, int> outcomes;
    std::ostringstream failures;
    int verifiedClean = 0;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        std::mt19937 random(static_cast<unsigned>(seed));
        VirtualFleet fleet;
        std::vector<bool> clean;
        for (int port = 1; port <= kRadios; ++port) {
            sim::RadioOptions options;
            // A third of the radios clean; the others one or two faults anywhere.
            const int faults = static_cast<int>(random() % 3) == 0 ? 0 : 1 + random() % 2;
            for (int f = 0; f < faults; ++f) {
                const sim::FaultKind kind = kKinds[random() % std::size(kKinds)];
                const int at = 1 + static_cast<int>(random() % messages);
                const int value = kind == sim::FaultKind::Delay ? 350 + random() % 1200 : -1;
                options.faults.push_back({kind, at, value});
            }
            if (seed % 5 == 0 && port == 3)
                options.silent = true;
            clean.push_back(faults == 0 && !options.silent);
            fleet.addRadio(port, radioMemory(static_cast<unsigned>(seed * 100 + port), kChannels),
                           options);
        }
        const FleetPlan plan = writePlan(kChannels);
        auto run = fleet.makeRun(plan);
        run->start();
        fleet.run([&] { return run->allFinished(); });
        ASSERT_FALSE(fleet.stuck) << "seed " << seed;
        for (int slot = 0; slot < kRadios; ++slot) {
            const FleetRadio& radio = run->radio(slot);
            const Ending e = judge(radio, fleet.radios.at(slot + 1), plan);
            ++endings[e];
            ++outcomes[radio.outcome()];
            if (e != Ending::Truthful)
                failures << "seed " << seed << " radio " << slot + 1 << ": "
                         << outcomeKeyword(radio.outcome()) << " (" << static_cast<int>(e) << ")\n";
            if (clean[static_cast<std::size_t>(slot)]) {
                EXPECT_EQ(radio.outcome(), RadioOutcome::Verified)
                    << "seed " << seed << " radio " << slot + 1
                    << ": a clean radio beside faulty ones";
                verifiedClean += radio.outcome() == RadioOutcome::Verified;
            }
        }
    }
    EXPECT_EQ(endings[Ending::SilentCorruption], 0) << failures.str();
    EXPECT_EQ(endings[Ending::DirtyFailure], 0) << failures.str();
    EXPECT_EQ(endings[Ending::NoBackup], 0) << failures.str();
    EXPECT_EQ(endings[Ending::Stuck], 0) << failures.str();
    EXPECT_GT(verifiedClean, 0);
    // The faults did reach the radios: each kind of failure came up.
    for (const RadioOutcome o :
         {RadioOutcome::NotWritten, RadioOutcome::PartlyWritten, RadioOutcome::VerifyFailed})
        EXPECT_GT(outcomes[o], 0) << outcomeKeyword(o);
}

TEST(FleetRun, CancellingOneRadioLeavesTheOthersToFinish) {
    VirtualFleet fleet;
    for (int port = 1; port <= 3; ++port)
        fleet.addRadio(port, radioMemory(static_cast<unsigned>(port), 8));
    const FleetPlan plan = writePlan(8);
    auto run = fleet.makeRun(plan);
    run->start();
    // Radio 2 is cancelled once its write has sent rows.
    fleet.run([&] {
        return run->radio(1).phase() == RadioPhase::Writing && run->radio(1).percent() > 30;
    });
    run->cancel(1);
    EXPECT_EQ(run->radio(1).outcome(), RadioOutcome::PartlyWritten);
    fleet.run([&] { return run->allFinished(); });
    EXPECT_EQ(run->radio(0).outcome(), RadioOutcome::Verified);
    EXPECT_EQ(run->radio(2).outcome(), RadioOutcome::Verified);
    EXPECT_FALSE(run->radio(1).reason().empty());
}

// A radio that hangs up during its read is asked the retry question; its
// budget answers it on the radio's next step, after the machine's handler
// returned, while the other radio goes on.
TEST(FleetRun, ARadioThatHangsUpIsStartedOverWhileItsBudgetLasts) {
    for (const int retries : {1, 0}) {
        SCOPED_TRACE(retries);
        VirtualFleet fleet;
        fleet.addRadio(1, radioMemory(1, 8));
        fleet.addRadio(2, radioMemory(2, 8),
                       sim::RadioOptions{.faults = {{sim::FaultKind::Hangup, 10, -1}}});
        FleetPlan plan = writePlan(8);
        plan.retries = retries;
        auto run = fleet.makeRun(plan);
        run->start();
        fleet.run([&] { return run->allFinished(); });
        ASSERT_TRUE(run->allFinished());
        EXPECT_EQ(run->radio(0).outcome(), RadioOutcome::Verified);
        EXPECT_EQ(run->radio(1).outcome(),
                  retries > 0 ? RadioOutcome::Verified : RadioOutcome::NotWritten);
        EXPECT_EQ(run->radio(1).retriesUsed(), retries);
    }
}

TEST(FleetRun, ChangesAreAskedPerRadioAndALeftRadioIsNotWritten) {
    FleetPlan plan = writePlan(8);
    plan.confirmChanges = true;
    VirtualFleet fleet;
    fleet.addRadio(1, radioMemory(1, 8));
    // Radio 2 already holds the plan.
    fleet.addRadio(2, clone::radioAfterWrite(imageOf(radioMemory(2, 8)), plan.image, 8).bytes());
    auto run = fleet.makeRun(plan);
    run->start();
    fleet.run([&] {
        return run->radio(0).phase() == RadioPhase::Confirming &&
               run->radio(1).phase() == RadioPhase::Confirming;
    });
    ASSERT_EQ(fleet.radios.at(1).asked.size(), 1u);
    ASSERT_EQ(fleet.radios.at(2).asked.size(), 1u);
    // Each radio is shown its own changes.
    EXPECT_FALSE(fleet.radios.at(1).asked[0].same());
    EXPECT_TRUE(fleet.radios.at(2).asked[0].same());
    run->answerChanges(0, true);
    run->answerChanges(1, false);
    fleet.run([&] { return run->allFinished(); });
    EXPECT_EQ(run->radio(0).outcome(), RadioOutcome::Verified);
    EXPECT_EQ(run->radio(1).outcome(), RadioOutcome::NotWritten);
    EXPECT_EQ(fleet.radios.at(2).model->memory(), fleet.radios.at(2).before);
}

TEST(FleetRun, TheNextRadioOnACableStartsItsSlotAfresh) {
    VirtualFleet fleet;
    fleet.addRadio(1, radioMemory(1, 8));
    const FleetPlan plan = writePlan(8);
    auto run = fleet.makeRun(plan);
    run->start();
    fleet.run([&] { return run->allFinished(); });
    ASSERT_EQ(run->radio(0).outcome(), RadioOutcome::Verified);
    fleet.swapRadio(1, radioMemory(7, 12));
    run->startRadio(0);
    EXPECT_FALSE(run->radio(0).finished());
    fleet.run([&] { return run->allFinished(); });
    EXPECT_EQ(run->radio(0).outcome(), RadioOutcome::Verified);
    EXPECT_EQ(run->radio(0).identChannels(), 12);
    const auto& r = fleet.radios.at(1);
    EXPECT_EQ(imageOf(r.model->memory()),
              clone::radioAfterWrite(imageOf(r.before), plan.image, plan.channels));
    ASSERT_EQ(r.backups.size(), 2u);
    EXPECT_TRUE(backupHoldsOldMemory(r.backups[1], r.before, 12));
}

} // namespace
} // namespace rv47
