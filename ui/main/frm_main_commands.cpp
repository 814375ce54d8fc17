// The commands of the main window: toolbar, menus, File, transfer and the
// service windows. The window's layout and its panel handlers are in frm_main.cpp.

#include "ui/main/frm_main.h"

#include "link/port_list_qt.h"
#include "model/app_state.h"
#include "model/document.h"
#include "model/strings.h"
#include "ui/file_commands.h"
#include "ui/main/frm_about.h"
#include "ui/main/language_form.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"
#include "ui/service/frm_adv.h"
#include "ui/service/frm_memory_map.h"
#include "ui/service/frm_set_freq_range.h"
#include "ui/transfer/frm_clone.h"
#include "ui/transfer/frm_com_port.h"

#include <QAction>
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

// The File commands and the transfer window reach the window through these.
FileCommandHost fileHost(frmMain& window) {
    return {window.state(), window.prompts(), &window, [&window] { window.TransferFocus(); },
            [&window] { window.showState(); }};
}

CloneWindowHooks cloneHooks(frmMain& window) {
    return {[&window] { window.showState(); },
            [&window](const std::string& text) { window.MSBarPanels[1]->setText(qs(text)); }};
}

} // namespace

void frmMain::cmdNew() {
    TransferFocus();
    CommitEdits();
    FileCommandHost host = fileHost(*this);
    NewDocument(host);
}

void frmMain::cmdOpen() {
    TransferFocus();
    FileCommandHost host = fileHost(*this);
    OpenDataFile(host);
}

void frmMain::cmdSave() {
    TransferFocus();
    CommitEdits();
    FileCommandHost host = fileHost(*this);
    SaveDataFile(host);
}

void frmMain::cmdSaveAs() {
    TransferFocus();
    CommitEdits();
    FileCommandHost host = fileHost(*this);
    SaveDataFileAs(host);
}

void frmMain::ReadFromRadio() {
    TransferFocus();
    rv47::ReadFromRadio(state_, prompts_, cloneHooks(*this), this);
}

void frmMain::WriteToRadio() {
    TransferFocus();
    CommitEdits();
    rv47::WriteToRadio(state_, prompts_, cloneHooks(*this), this);
}

void frmMain::showPortDialog() {
    TransferFocus();
    QtPortList ports;
    frmComPort dialog(state_, ports, {}, this);
    dialog.exec();
    RefreshPortPanel();
}

void frmMain::showAdvanced() {
    TransferFocus();
    CommitEdits();
    frmAdv dialog(state_, prompts_, this);
    dialog.exec();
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
}

void frmMain::showCustomRange() {
    frmSetFreqRange dialog(state_, prompts_, this, [this] {
        RefreshChData();
        RefreshCaption();
    });
    dialog.exec();
}

} // namespace rv47
