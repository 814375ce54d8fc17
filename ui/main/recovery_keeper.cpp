#include "ui/main/recovery_keeper.h"

#include "model/app_state.h"
#include "model/document.h"
#include "persistence/recovery.h"

namespace rv47 {

RecoveryKeeper::RecoveryKeeper(const AppState& state, RecoveryStore* store, QObject* parent)
    : QObject(parent), state_(state), store_(store) {
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, [this] { update(); });
}

RecoveryKeeper::~RecoveryKeeper() = default;

RecoveredDocument RecoveryKeeper::documentOf(const AppState& state) {
    return {state.fileName, state.savedImage, committedImage(state)};
}

void RecoveryKeeper::schedule() {
    if (store_ && store_->holdsSlot() && !finished_)
        timer_.start(); // a restart: the delay runs from the last change
}

void RecoveryKeeper::update() {
    timer_.stop();
    if (!store_ || !store_->holdsSlot() || finished_)
        return;
    RecoveredDocument now = documentOf(state_);
    if (now.image == now.snapshot) {
        // Nothing unsaved: nothing to recover.
        store_->discard();
        written_.reset();
        return;
    }
    if (written_ && *written_ == now)
        return;
    // A failed write (a full disk) is tried again at the next change.
    if (store_->save(now).ok)
        written_ = std::move(now);
    else
        written_.reset();
}

void RecoveryKeeper::finish() {
    timer_.stop();
    finished_ = true;
    if (store_)
        store_->release();
}

} // namespace rv47
