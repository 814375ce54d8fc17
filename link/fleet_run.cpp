/*
 * Keeps a row of radios indexed by slot: ports_, radios_ and reported_ have one entry per slot,
 * filled in by the constructor and fixed in size after it. makeRadio() ties a radio's callbacks to
 * its slot number, so its changes come back through radioChanged(), which passes them on and then
 * works out the once-only ending notices. A slot that is done gets a new radio object through
 * startRadio(), with the same port and plan.
 */
#include "link/fleet_run.h"

#include <algorithm>

namespace rv47 {

FleetRun::FleetRun(FleetPlan plan, std::vector<int> portNumbers, LinkMaker makeLink, Hooks hooks)
    : plan_(std::move(plan)), ports_(std::move(portNumbers)), makeLink_(std::move(makeLink)),
      hooks_(std::move(hooks)) {
    for (int slot = 0; slot < static_cast<int>(ports_.size()); ++slot) {
        radios_.push_back(makeRadio(slot));
        reported_.push_back(false);
    }
}

FleetRun::~FleetRun() = default;

std::unique_ptr<FleetRadio> FleetRun::makeRadio(int slot) {
    FleetRadio::Hooks hooks;
    if (hooks_.keepBackup)
        hooks.keepBackup = [this, slot](const RadioImage& image) {
            return hooks_.keepBackup(slot, image);
        };
    hooks.changed = [this, slot] { radioChanged(slot); };
    if (hooks_.askChanges)
        hooks.askChanges = [this, slot](const ImageDiff& diff) { hooks_.askChanges(slot, diff); };
    const int port = ports_.at(static_cast<std::size_t>(slot));
    return std::make_unique<FleetRadio>(plan_, port, makeLink_(port), std::move(hooks));
}

void FleetRun::start() {
    for (auto& radio : radios_)
        if (radio->phase() == RadioPhase::Waiting)
            radio->start();
}

void FleetRun::startRadio(int slot) {
    auto& radio = radios_.at(static_cast<std::size_t>(slot));
    if (radio->phase() != RadioPhase::Waiting) {
        if (!radio->finished())
            return; // the radio on the cable is still being written
        // Those retired before were done before this call began: none of
        // them is in a handler now.
        retired_.clear();
        retired_.push_back(std::move(radio));
        radio = makeRadio(slot);
        reported_.at(static_cast<std::size_t>(slot)) = false;
    }
    radio->start();
}

void FleetRun::cancel(int slot) {
    radios_.at(static_cast<std::size_t>(slot))->cancel();
}

void FleetRun::cancelAll() {
    for (int slot = 0; slot < size(); ++slot)
        cancel(slot);
}

void FleetRun::answerChanges(int slot, bool write) {
    radios_.at(static_cast<std::size_t>(slot))->answerChanges(write);
}

bool FleetRun::allFinished() const {
    return std::all_of(radios_.begin(), radios_.end(),
                       [](const auto& radio) { return radio->finished(); });
}

void FleetRun::radioChanged(int slot) {
    if (hooks_.changed)
        hooks_.changed(slot);
    const auto index = static_cast<std::size_t>(slot);
    // Looked up again through the slot, because the changed hook may have put a fresh radio there.
    if (!radios_.at(index)->finished() || reported_.at(index))
        return;
    // Set before the hook runs: radioFinished may call startRadio(), which clears the flag for the
    // new radio, and setting it afterwards would swallow that radio's own ending.
    reported_.at(index) = true;
    if (hooks_.radioFinished)
        hooks_.radioFinished(slot);
    // Asked after radioFinished, so a slot restarted there normally counts as unfinished. The
    // notice can come again after a later restart.
    if (allFinished() && hooks_.allFinished)
        hooks_.allFinished();
}

} // namespace rv47
