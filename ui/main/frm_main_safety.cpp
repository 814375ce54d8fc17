// The main window's part in safe writing: File > Backups..., File > Compare
// With..., and the two remembered switches of the Setting menu (verify after
// a write, show the changes before it).

#include "ui/main/frm_main.h"

#include "model/app_state.h"
#include "model/strings.h"
#include "persistence/preferences.h"
#include "persistence/safety_settings.h"
#include "ui/backup_commands.h"
#include "ui/file_commands.h"
#include "ui/qt_text.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>

namespace rv47 {

// Adds to menus that are already built: the File and Setting menus, the Exit action and the port
// action must exist before this runs.
void frmMain::buildSafetyMenus() {
    // File: the two entries sit just above the separator before Exit.
    QMenu* file = mnuFile->menu();
    QAction* before = mnuFile_Exit;
    const QList<QAction*> items = file->actions();
    // With Exit at position 7 and a separator at 6, the new entries go before position 6. If Exit
    // has no separator above it, they go directly before Exit.
    const qsizetype exitAt = items.indexOf(mnuFile_Exit);
    if (exitAt > 0 && items[exitAt - 1]->isSeparator())
        before = items[exitAt - 1];
    mnuFile_Backups = new QAction(file);
    mnuFile_Backups->setObjectName(QStringLiteral("mnuFile_Backups"));
    connect(mnuFile_Backups, &QAction::triggered, this, [this] { showBackups(); });
    mnuFile_Compare = new QAction(file);
    mnuFile_Compare->setObjectName(QStringLiteral("mnuFile_Compare"));
    connect(mnuFile_Compare, &QAction::triggered, this, [this] { compareWith(); });
    // Each insertion goes before the same anchor, so the order of the calls is the order on
    // screen: separator, Backups, Compare, then the old separator and Exit.
    file->insertSeparator(before);
    file->insertAction(before, mnuFile_Backups);
    file->insertAction(before, mnuFile_Compare);

    // Setting: the two switches of a write, below the port.
    QMenu* setting = mnuSet->menu();
    const QList<QAction*> settingItems = setting->actions();
    const qsizetype portAt = settingItems.indexOf(mnuPort);
    // Null when the port is the last entry or is not found; insertAction then appends to the end
    // of the menu.
    QAction* after =
        portAt >= 0 && portAt + 1 < settingItems.size() ? settingItems[portAt + 1] : nullptr;
    const SafetySettings safety = readSafetySettings(preferences_);
    // The check mark is set before the signal is connected, so building the menu does not write
    // the preferences. Both switches go before the same action, which keeps verify above show
    // changes.
    auto addSwitch = [&](const char* name, bool on, auto store) {
        auto* a = new QAction(setting);
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        a->setChecked(on);
        connect(a, &QAction::toggled, this, [this, store](bool checked) {
            // The settings are read again at each toggle, so storing one switch keeps the other's
            // present value rather than the one from start-up.
            SafetySettings s = readSafetySettings(preferences_);
            store(s, checked);
            writeSafetySettings(preferences_, s);
        });
        setting->insertAction(after, a);
        return a;
    };
    mnuVerifyAfterWrite = addSwitch("mnuVerifyAfterWrite", safety.verifyAfterWrite,
                                    [](SafetySettings& s, bool on) { s.verifyAfterWrite = on; });
    mnuShowChangesBeforeWrite =
        addSwitch("mnuShowChangesBeforeWrite", safety.showChangesBeforeWrite,
                  [](SafetySettings& s, bool on) { s.showChangesBeforeWrite = on; });
}

// Brings the check marks in line with the stored settings after they were changed elsewhere, as
// WriteToRadio needs.
void frmMain::syncSafetyMenus() {
    const SafetySettings safety = readSafetySettings(preferences_);
    // Without the blockers, setChecked would emit toggled and the handler would write the
    // preferences just read. They last until the function returns.
    const QSignalBlocker verify(mnuVerifyAfterWrite);
    const QSignalBlocker changes(mnuShowChangesBeforeWrite);
    mnuVerifyAfterWrite->setChecked(safety.verifyAfterWrite);
    mnuShowChangesBeforeWrite->setChecked(safety.showChangesBeforeWrite);
}

// Needs the four actions from buildSafetyMenus; none is checked for null.
void frmMain::applySafetyLanguage() {
    const int lang = state_.LanguageIndex;
    mnuFile_Backups->setText(qs(text(FixedText::MenuFileBackups, lang)));
    mnuFile_Compare->setText(qs(text(FixedText::MenuFileCompare, lang)));
    mnuVerifyAfterWrite->setText(qs(text(FixedText::MenuVerifyAfterWrite, lang)));
    mnuShowChangesBeforeWrite->setText(qs(text(FixedText::MenuShowChangesBeforeWrite, lang)));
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
