// The desktop program rv47. It takes no command-line arguments: everything
// it remembers comes from its preference file (and its state folder, where
// unsaved channels wait after a crash).

#include "app/test_script.h"
#include "model/app_state.h"
#include "persistence/qsettings_store.h"
#include "persistence/recovery.h"
#include "resources/icons.h"
#include "ui/main/fonts.h"
#include "ui/main/main_window.h"
#include "ui/prompts.h"

#include <QApplication>
#include <QLocale>
#ifdef _WIN32
#include <QDir>
#include <QStandardPaths>
#endif

#include <memory>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("rv47"));
    QApplication::setOrganizationName(QStringLiteral("rv47"));
    QApplication::setWindowIcon(rv47::programIcon());
    QApplication::setDesktopFileName(QStringLiteral("org.rv47.rv47"));
#ifdef _WIN32
    // Started from its own folder (Explorer, the zip): the file dialogs open
    // in the user's Documents, never among the program's files.
    if (QDir::current() == QDir(QApplication::applicationDirPath()))
        QDir::setCurrent(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
#endif
    // Every window and message box in a face that shows Chinese too.
    QApplication::setFont(rv47::programFont(9.0));

    // Large: 1792-byte images twice plus the grid's texts; kept off the stack.
    auto state = std::make_unique<rv47::AppState>();
    // Frequencies are read and written in the user's own number format.
    const QString point = QLocale().decimalPoint();
    state->numberFormat.decimalPoint = point == QStringLiteral(",") ? ',' : '.';

    // The program's own end-to-end tests drive it by a script; nobody else does.
    std::vector<rv47::ScriptStep> script;
    const QString scriptFile = qEnvironmentVariable("RV47_TEST_SCRIPT");
    const bool scripted = !scriptFile.isEmpty() && rv47::readTestScript(scriptFile, script);
    rv47::QtPrompts dialogs;
    rv47::ScriptedAnswers answers(script);
    rv47::Prompts& prompts = scripted ? static_cast<rv47::Prompts&>(answers) : dialogs;

    rv47::QSettingsStore preferences;
    // Unsaved channels survive a crash in the user's state folder.
    rv47::RecoveryStore recovery(rv47::defaultRecoveryFolder());
    int rc = 0;
    {
        rv47::MainWindow window(*state, prompts, preferences, &recovery);
        window.show();
        if (scripted)
            rv47::runTestScript(window, script);
        rc = QApplication::exec();
    }
    return rc;
}
