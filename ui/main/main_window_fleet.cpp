// Program > Program Several Radios...: the document into many radios at once.

#include "ui/main/main_window.h"

#include "ui/transfer/fleet_window.h"

namespace rv47 {

void MainWindow::programSeveralRadios() {
    commitOpenEditor();
    commitEdits();
    ProgramSeveralRadios(state_, prompts_, preferences_, this);
    syncSafetyMenus(); // the changes dialog may have been told not to appear again
}

} // namespace rv47
