// Program > Program Several Radios...: the document into many radios at once.

#include "ui/main/frm_main.h"

#include "ui/transfer/fleet_window.h"

namespace rv47 {

void frmMain::programSeveralRadios() {
    TransferFocus();
    CommitEdits();
    ProgramSeveralRadios(state_, prompts_, preferences_, this);
    syncSafetyMenus(); // the changes dialog may have been told not to appear again
}

} // namespace rv47
