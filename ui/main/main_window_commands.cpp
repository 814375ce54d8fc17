// The commands of the main window: toolbar, menus, File, transfer and the
// service windows. The window's layout and its panel handlers are in main_window.cpp.

#include "ui/main/main_window.h"

#include "link/port_list_qt.h"
#include "model/app_state.h"
#include "model/document.h"
#include "model/document_history.h"
#include "model/strings.h"
#include "ui/backup_commands.h"
#include "ui/file_commands.h"
#include "ui/main/about_dialog.h"
#include "ui/main/language_dialog.h"
#include "ui/prompts.h"
#include "ui/qt_text.h"
#include "ui/service/band_limits_dialog.h"
#include "ui/service/memory_map_window.h"
#include "ui/service/tuning_window.h"
#include "ui/transfer/port_check_dialog.h"
#include "ui/transfer/port_dialog.h"
#include "ui/transfer/safe_write.h"
#include "ui/transfer/transfer_window.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

namespace rv47 {

QAction* MainWindow::toolbarButton(const QString& key) const {
    for (QAction* button : toolbarButtons_) {
        if (button && button->data().toString() == key)
            return button;
    }
    return nullptr;
}

void MainWindow::onToolbarButton(const QString& key) {
    commitOpenEditor();
    if (key == QLatin1String("New"))
        newFile();
    else if (key == QLatin1String("Open"))
        openFile();
    else if (key == QLatin1String("Save"))
        saveFile();
    else if (key == QLatin1String("Print"))
        printCommit();
    else if (key == QLatin1String("Read"))
        readFromRadio();
    else if (key == QLatin1String("Com"))
        showPortDialog();
    else if (key == QLatin1String("Write"))
        writeToRadio();
    else if (key == QLatin1String("About"))
        showAbout();
}

namespace {

TransferWindowHooks cloneHooks(MainWindow& window, QLabel& portPanel) {
    return {[&window] { window.showState(); },
            [&portPanel](const std::string& text) { portPanel.setText(qs(text)); }};
}

} // namespace

// The File commands reach the window through this.
FileCommandHost MainWindow::fileHost() {
    FileCommandHost host{state_,
                         prompts_,
                         this,
                         [this] { commitOpenEditor(); },
                         [this] { showState(); },
                         [this] { commitEdits(); },
                         [this] { updateRecovery(); }};
    return host;
}

void MainWindow::newFile() {
    commitOpenEditor();
    commitEdits();
    FileCommandHost host = fileHost();
    if (newDocument(host)) {
        startHistory(state_); // a new document has no steps to undo
        updateRecovery();
    }
    documentChanged();
}

void MainWindow::openFile() {
    commitOpenEditor();
    FileCommandHost host = fileHost();
    if (openDataFile(host)) {
        startHistory(state_);
        updateRecovery();
    }
    documentChanged();
}

void MainWindow::saveFile() {
    commitOpenEditor();
    commitEdits();
    FileCommandHost host = fileHost();
    saveDataFile(host);
}

void MainWindow::saveFileAs() {
    commitOpenEditor();
    commitEdits();
    FileCommandHost host = fileHost();
    saveDataFileAs(host);
}

void MainWindow::readFromRadio() {
    commitOpenEditor();
    TransferWindowHooks hooks = cloneHooks(*this, *statusPanels[1]);
    // The read has completed: a new, untitled document and its backup, before
    // "Reading completed!" is shown.
    hooks.readApplied = [this] {
        becomeReadDocument(state_);
        showState();
        recordImageChange({StepKind::ReadFromRadio});
        updateRecovery();
        keepBackup(prompts_, this, state_.languageIndex, state_.image, preferences_);
    };
    rv47::readFromRadio(state_, prompts_, std::move(hooks), this);
    documentChanged();
}

void MainWindow::writeToRadio() {
    commitOpenEditor();
    commitEdits();
    safeWriteToRadio(state_, prompts_, cloneHooks(*this, *statusPanels[1]), this, preferences_);
    amendHistory(state_); // the two bytes a write marks are no step of the user's
    documentChanged();
    updateRecovery(); // the bytes prepared for the write changed the image
    // The changes dialog may have been told not to appear again.
    syncSafetyMenus();
}

void MainWindow::showPortDialog() {
    commitOpenEditor();
    QtPortList ports;
    PortDialog dialog(state_, ports, {}, this);
    dialog.setPortCheck([this, &dialog] {
        const auto number = portNumberFromText(ss(dialog.portChooser->currentText()));
        showPortCheck(prompts_, &dialog, number ? *number : state_.portNumber,
                      state_.languageIndex);
    });
    dialog.exec();
    showPortPanel();
}

void MainWindow::showAdvanced() {
    commitOpenEditor();
    commitEdits();
    const RadioImage before = state_.image;
    {
        TuningWindow dialog(state_, prompts_, this);
        dialog.exec();
    }
    // Two steps: the band limits' Apply, then the tuning window's OK.
    const RadioImage after = state_.image;
    state_.image = before;
    state_.image.identRow().setLowerLimit(after.identRow().lowerLimit());
    state_.image.identRow().setUpperLimit(after.identRow().upperLimit());
    recordImageChange({StepKind::BandLimits});
    state_.image = after;
    recordImageChange({StepKind::Tuning});
    updateRecovery(); // the tuning values live in the image
}

void MainWindow::showLanguage() {
    commitOpenEditor();
    commitEdits();
    {
        LanguageDialog dialog(state_, this);
        dialog.exec();
    }
    // Confirmed or cancelled, the window is rebuilt from the image.
    refreshWindow();
}

void MainWindow::showAbout() {
    commitOpenEditor();
    AboutDialog dialog(state_.languageIndex, this);
    dialog.exec();
}

void MainWindow::printCommit() {
    commitOpenEditor();
    commitEdits();
    showPrintPreview();
}

void MainWindow::showMemoryMapCommand() {
    commitOpenEditor();
    commitEdits();
    showMemoryMap();
}

void MainWindow::showMemoryMap() {
    MemoryMapWindow dialog(state_, prompts_, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // OK wrote every byte back: show what the image now holds, so that the
    // next commit does not encode the grid's old texts over the new bytes.
    loadImage(state_);
    showState();
    recordImageChange({StepKind::MemoryMap});
}

void MainWindow::showCustomRange() {
    BandLimitsDialog dialog(state_, prompts_, this, [this] {
        loadChannels();
        showCaption();
    });
    dialog.exec();
    // The band box shows the band in force: the custom one after OK, the
    // one that was in force before after Cancel (not "Custom").
    state_.bandChoice = state_.bandInForce;
    state_.panel.bandSelector = state_.bandInForce;
    recordImageChange({StepKind::CustomRange});
}

} // namespace rv47
