// The commands of the main window: toolbar, menus, File, transfer and the
// service windows. The window's layout and its panel handlers are in frm_main.cpp.

#include "ui/main/frm_main.h"

#include "link/port_list_qt.h"
#include "model/app_state.h"
#include "model/document.h"
#include "model/document_history.h"
#include "model/strings.h"
#include "ui/backup_commands.h"
#include "ui/file_commands.h"
#include "ui/main/frm_about.h"
#include "ui/main/language_form.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"
#include "ui/service/frm_adv.h"
#include "ui/service/frm_memory_map.h"
#include "ui/service/frm_set_freq_range.h"
#include "ui/transfer/port_check_dialog.h"
#include "ui/transfer/port_dialog.h"
#include "ui/transfer/safe_write.h"
#include "ui/transfer/transfer_window.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

namespace rv47 {

QAction* frmMain::toolbarButton(const QString& key) const {
    for (QAction* button : toolbarButtons_) {
        if (button && button->data().toString() == key)
            return button;
    }
    return nullptr;
}

void frmMain::tlbActions_ButtonClick(const QString& key) {
    TransferFocus();
    if (key == QLatin1String("New"))
        cmdNew();
    else if (key == QLatin1String("Open"))
        cmdOpen();
    else if (key == QLatin1String("Save"))
        cmdSave();
    else if (key == QLatin1String("Print"))
        printCommit();
    else if (key == QLatin1String("Read"))
        ReadFromRadio();
    else if (key == QLatin1String("Com"))
        showPortDialog();
    else if (key == QLatin1String("Write"))
        WriteToRadio();
    else if (key == QLatin1String("About"))
        showAbout();
}

namespace {

TransferWindowHooks cloneHooks(frmMain& window, QLabel& portPanel) {
    return {[&window] { window.showState(); },
            [&portPanel](const std::string& text) { portPanel.setText(qs(text)); }};
}

} // namespace

// The File commands reach the window through this.
FileCommandHost frmMain::fileHost() {
    FileCommandHost host{state_,
                         prompts_,
                         this,
                         [this] { TransferFocus(); },
                         [this] { showState(); },
                         [this] { CommitEdits(); },
                         [this] { updateRecovery(); }};
    return host;
}

void frmMain::cmdNew() {
    TransferFocus();
    CommitEdits();
    FileCommandHost host = fileHost();
    if (NewDocument(host)) {
        startHistory(state_); // a new document has no steps to undo
        updateRecovery();
    }
    documentChanged();
}

void frmMain::cmdOpen() {
    TransferFocus();
    FileCommandHost host = fileHost();
    if (OpenDataFile(host)) {
        startHistory(state_);
        updateRecovery();
    }
    documentChanged();
}

void frmMain::cmdSave() {
    TransferFocus();
    CommitEdits();
    FileCommandHost host = fileHost();
    SaveDataFile(host);
}

void frmMain::cmdSaveAs() {
    TransferFocus();
    CommitEdits();
    FileCommandHost host = fileHost();
    SaveDataFileAs(host);
}

void frmMain::ReadFromRadio() {
    TransferFocus();
    TransferWindowHooks hooks = cloneHooks(*this, *MSBarPanels[1]);
    // The read has completed: a new, untitled document and its backup, before
    // "Reading completed!" is shown.
    hooks.readApplied = [this] {
        becomeReadDocument(state_);
        showState();
        recordImageChange({StepKind::ReadFromRadio});
        updateRecovery();
        KeepBackup(prompts_, this, state_.LanguageIndex, state_.Image, preferences_);
    };
    rv47::ReadFromRadio(state_, prompts_, std::move(hooks), this);
    documentChanged();
}

void frmMain::WriteToRadio() {
    TransferFocus();
    CommitEdits();
    SafeWriteToRadio(state_, prompts_, cloneHooks(*this, *MSBarPanels[1]), this, preferences_);
    amendHistory(state_); // the two bytes a write marks are no step of the user's
    documentChanged();
    updateRecovery(); // the bytes prepared for the write changed the image
    // The changes dialog may have been told not to appear again.
    syncSafetyMenus();
}

void frmMain::showPortDialog() {
    TransferFocus();
    QtPortList ports;
    frmComPort dialog(state_, ports, {}, this);
    dialog.setPortCheck([this, &dialog] {
        const auto number = portNumberFromText(ss(dialog.Combo1->currentText()));
        showPortCheck(prompts_, &dialog, number ? *number : state_.PortNumber,
                      state_.LanguageIndex);
    });
    dialog.exec();
    RefreshPortPanel();
}

void frmMain::showAdvanced() {
    TransferFocus();
    CommitEdits();
    const RadioImage before = state_.Image;
    {
        frmAdv dialog(state_, prompts_, this);
        dialog.exec();
    }
    // Two steps: the band limits' Apply, then the tuning window's OK.
    const RadioImage after = state_.Image;
    state_.Image = before;
    state_.Image.identRow().setLowerLimit(after.identRow().lowerLimit());
    state_.Image.identRow().setUpperLimit(after.identRow().upperLimit());
    recordImageChange({StepKind::BandLimits});
    state_.Image = after;
    recordImageChange({StepKind::Tuning});
    updateRecovery(); // the tuning values live in the image
}

void frmMain::showLanguage() {
    TransferFocus();
    CommitEdits();
    {
        LanguageForm dialog(state_, this);
        dialog.exec();
    }
    // Confirmed or cancelled, the window is rebuilt from the image.
    RefreshAll();
}

void frmMain::showAbout() {
    TransferFocus();
    frmAbout dialog(state_.LanguageIndex, this);
    dialog.exec();
}

void frmMain::printCommit() {
    TransferFocus();
    CommitEdits();
    showPrintPreview();
}

void frmMain::showMemoryMapCommand() {
    TransferFocus();
    CommitEdits();
    showMemoryMap();
}

void frmMain::showMemoryMap() {
    frmMemoryMap dialog(state_, prompts_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // OK wrote every byte back: show what the image now holds, so that the
    // next commit does not encode the grid's old texts over the new bytes.
    RefreshFromImage(state_);
    showState();
    recordImageChange({StepKind::MemoryMap});
}

void frmMain::showCustomRange() {
    frmSetFreqRange dialog(state_, prompts_, this, [this] {
        RefreshChData();
        RefreshCaption();
    });
    dialog.exec();
    // The band box shows the band in force: the custom one after OK, the
    // one that was in force before after Cancel (not "Custom").
    state_.BandChoice = state_.PrevBandChoice;
    state_.Panel.CobFreq = state_.PrevBandChoice;
    recordImageChange({StepKind::CustomRange});
}

} // namespace rv47
