// The main window's side of undo and redo: every change is recorded as a
// step of the core's history, and the title and the Edit menu follow it.
// The Edit commands themselves are in edit_commands.cpp.

#include "ui/main/main_window.h"

#include "model/app_state.h"
#include "model/document.h"
#include "model/document_history.h"
#include "ui/main/edit_commands.h"
#include "ui/qt_text.h"

namespace rv47 {

void MainWindow::recordEdit(const StepLabel& label) {
    rv47::recordEdit(state_, label);
    documentChanged();
}

void MainWindow::recordImageChange(const StepLabel& label) {
    rv47::recordImageChange(state_, label);
    documentChanged();
}

QString MainWindow::titleText() const {
    const QString caption = qs(state_.caption);
    // What Exit would ask about: the grid and the panel counted.
    return hasUnsavedChanges(state_) ? QLatin1Char('*') + caption : caption;
}

void MainWindow::documentChanged() {
    if (!state_.caption.empty())
        setWindowTitle(titleText());
    if (edit_)
        edit_->refreshActions();
}

} // namespace rv47
