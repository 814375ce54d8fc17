#pragma once

// Keeps the recovery file of the running program in step with the document:
// a few seconds after the last change, a document that differs from its
// snapshot is written to the recovery store; one that does not is removed
// from it. A clean exit removes it for good.

#include "persistence/recovery.h"

#include <QObject>
#include <QTimer>

#include <optional>

namespace rv47 {

struct AppState;

class RecoveryKeeper final : public QObject {
    Q_OBJECT
public:
    /// Quiet time after the last change before the document is written.
    static constexpr int kDelayMs = 2000;

    /// store may be null (no recovery); it must outlive the keeper.
    RecoveryKeeper(const AppState& state, RecoveryStore* store, QObject* parent = nullptr);
    ~RecoveryKeeper() override;

    /// Something may have changed: write (or remove) once things are quiet.
    void schedule();
    /// Write or remove now (after a save, an Open, a New).
    void update();
    /// A clean exit: the recovery file goes and the slot is let go.
    void finish();

    /// The document a recovery file would hold for the state as it stands.
    static RecoveredDocument documentOf(const AppState& state);

private:
    const AppState& state_;
    RecoveryStore* store_;
    QTimer timer_;
    std::optional<RecoveredDocument> written_; // what the file holds, if we wrote it
    bool finished_ = false;
};

} // namespace rv47
