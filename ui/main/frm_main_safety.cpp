// The main window's part in safe writing: File > Backups..., File > Compare
// With..., and the two remembered switches of the Setting menu (verify after
// a write, show the changes before it). Their menu entries are rows of the
// window's action table.

#include "ui/main/frm_main.h"

#include "model/app_state.h"
#include "model/strings.h"
#include "persistence/preferences.h"
#include "persistence/safety_settings.h"
#include "ui/file_commands.h"
#include "ui/main/backups_dialog.h"
#include "ui/qt_text.h"

#include <QAction>
#include <QSignalBlocker>

namespace rv47 {

void frmMain::syncSafetyMenus() {
    const SafetySettings safety = readSafetySettings(preferences_);
    QAction* verify = action("mnuVerifyAfterWrite");
    QAction* changes = action("mnuShowChangesBeforeWrite");
    const QSignalBlocker quietVerify(verify);
    const QSignalBlocker quietChanges(changes);
    verify->setChecked(safety.verifyAfterWrite);
    changes->setChecked(safety.showChangesBeforeWrite);
}

void frmMain::setVerifyAfterWrite(bool on) {
    SafetySettings s = readSafetySettings(preferences_);
    s.verifyAfterWrite = on;
    writeSafetySettings(preferences_, s);
}

void frmMain::setShowChangesBeforeWrite(bool on) {
    SafetySettings s = readSafetySettings(preferences_);
    s.showChangesBeforeWrite = on;
    writeSafetySettings(preferences_, s);
}

// Uses fileHost() rather than a host with empty hooks, so the flow has CommitEdits and
// updateRecovery at hand.
void frmMain::showBackups() {
    TransferFocus();
    FileCommandHost host = fileHost();
    ShowBackups(host, preferences_);
}

void frmMain::compareWith() {
    TransferFocus();
    FileCommandHost host = fileHost();
    CompareWithChosenFile(host);
}

} // namespace rv47
