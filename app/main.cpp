// The desktop program rv47. It takes no command-line arguments: everything
// it remembers comes from its preference file.

#include "model/app_state.h"
#include "persistence/qsettings_store.h"
#include "persistence/recovery.h"
#include "resources/icons.h"
#include "ui/main/fonts.h"
#include "ui/main/frm_main.h"
#include "ui/prompts.h"

#include <QApplication>
#include <QLocale>

#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rv47"));
    QApplication::setOrganizationName(QStringLiteral("rv47"));
    QApplication::setWindowIcon(rv47::programIcon());
    QApplication::setDesktopFileName(QStringLiteral("org.rv47.rv47"));
    // Every window and message box in a face that shows Chinese too.
    QApplication::setFont(rv47::programFont(9.0));

    // Large: 1792-byte images twice plus the grid's texts; kept off the stack.
    auto state = std::make_unique<rv47::AppState>();
    // Frequencies are read and written in the user's own number format.
    const QString point = QLocale().decimalPoint();
    state->UserNumberFormat.decimalPoint = point == QStringLiteral(",") ? ',' : '.';

    rv47::QtPrompts prompts;
    rv47::QSettingsStore preferences;
    // Unsaved channels survive a crash in the user's state folder.
    rv47::RecoveryStore recovery(rv47::defaultRecoveryFolder());
    int rc = 0;
    {
        rv47::frmMain window(*state, prompts, preferences, &recovery);
        window.show();
        rc = QApplication::exec();
    }
    return rc;
}
