// The main window's part in safe writing: File > Backups..., File > Compare
// With..., and the two remembered switches of the Setting menu (verify after
// a write, show the changes before it). Their menu entries are rows of the
// window's action table.

#include "ui/main/main_window.h"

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

void MainWindow::syncSafetyMenus() {
    const SafetySettings safety = readSafetySettings(preferences_);
    QAction* verify = action("mnuVerifyAfterWrite");
    QAction* changes = action("mnuShowChangesBeforeWrite");
    const QSignalBlocker quietVerify(verify);
    const QSignalBlocker quietChanges(changes);
    verify->setChecked(safety.verifyAfterWrite);
    changes->setChecked(safety.showChangesBeforeWrite);
}

void MainWindow::setVerifyAfterWrite(bool on) {
    SafetySettings s = readSafetySettings(preferences_);
    s.verifyAfterWrite = on;
    writeSafetySettings(preferences_, s);
}

void MainWindow::setShowChangesBeforeWrite(bool on) {
    SafetySettings s = readSafetySettings(preferences_);
    s.showChangesBeforeWrite = on;
    writeSafetySettings(preferences_, s);
}

void MainWindow::showBackups() {
    commitOpenEditor();
    FileCommandHost host = fileHost();
    showBackupList(host, preferences_);
}

void MainWindow::compareWith() {
    commitOpenEditor();
    FileCommandHost host = fileHost();
    compareWithChosenFile(host);
}

} // namespace rv47
