#pragma once

// Many radios written (or read) at once, each by its own FleetRadio on its
// own line, all on the program's one event loop: no thread per radio. A
// radio's slot can start afresh once it is done, for the next radio put on
// the same cable.

#include "link/fleet_radio.h"

#include <functional>
#include <memory>
#include <vector>

namespace rv47 {

class FleetRun {
public:
    /// The line and timers for a radio on portNumber.
    using LinkMaker = std::function<RadioLink(int portNumber)>;

    struct Hooks {
        std::function<KeptBackup(int slot, const RadioImage&)> keepBackup;
        /// A radio's progress, phase or outcome changed.
        std::function<void(int slot)> changed;
        /// The plan confirms changes: answer with answerChanges(slot, ...).
        std::function<void(int slot, const ImageDiff&)> askChanges;
        /// Once per radio, as it ends.
        std::function<void(int slot)> radioFinished;
        /// Every radio has ended.
        std::function<void()> allFinished;
    };

    FleetRun(FleetPlan plan, std::vector<int> portNumbers, LinkMaker makeLink, Hooks hooks);
    ~FleetRun();
    FleetRun(const FleetRun&) = delete;
    FleetRun& operator=(const FleetRun&) = delete;

    /// Starts every radio that is waiting.
    void start();
    /// Starts a slot again with a fresh radio (one that is done), or the
    /// first time.
    void startRadio(int slot);
    void cancel(int slot);
    void cancelAll();
    void answerChanges(int slot, bool write);

    int size() const { return static_cast<int>(radios_.size()); }
    const FleetRadio& radio(int slot) const { return *radios_.at(static_cast<std::size_t>(slot)); }
    int portNumber(int slot) const { return ports_.at(static_cast<std::size_t>(slot)); }
    bool allFinished() const;
    const FleetPlan& plan() const { return plan_; }

private:
    std::unique_ptr<FleetRadio> makeRadio(int slot);
    void radioChanged(int slot);

    FleetPlan plan_;
    std::vector<int> ports_;
    LinkMaker makeLink_;
    Hooks hooks_;
    std::vector<std::unique_ptr<FleetRadio>> radios_;
    std::vector<bool> reported_; // radioFinished told for the slot's radio
    // Old radios of restarted slots, kept until the run ends: one may be in
    // its own handler when its slot starts afresh.
    std::vector<std::unique_ptr<FleetRadio>> retired_;
};

} // namespace rv47
