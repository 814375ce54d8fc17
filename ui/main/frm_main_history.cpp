// The main window's side of undo and redo: every change is recorded as a
// step of the core's history, and the title and the Edit menu follow it.
// The Edit commands themselves are in edit_commands.cpp.

#include "ui/main/frm_main.h"

#include "model/app_state.h"
#include "model/document.h"
#include "model/document_history.h"
#include "ui/main/edit_commands.h"
#include "ui/qt_text.h"

namespace rv47 {

void frmMain::recordEdit(const StepLabel& label) {
    rv47::recordEdit(state_, label);
    documentChanged();
}

void frmMain::recordImageChange(const StepLabel& label) {
    rv47::recordImageChange(state_, label);
    documentChanged();
}

QString frmMain::titleText() const {
    const QString caption = qs(state_.Caption);
    // What Exit would ask about: the grid and the panel counted.
    return HasUnsavedChanges(state_) ? QLatin1Char('*') + caption : caption;
}

void frmMain::documentChanged() {
    if (!state_.Caption.empty())
        setWindowTitle(titleText());
    if (edit_)
        edit_->refreshActions();
}

} // namespace rv47
