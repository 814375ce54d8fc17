/*
 * Switches Qt's own texts between English and Chinese by installing and removing translators on
 * the application object. The language in force is kept as a dynamic property of that object, and
 * the translators are its named children, so this code needs no mutable globals. A switch removes
 * the old translators first, then loads the catalogues and records the language if that worked.
 */
#include "ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <array>

namespace rv47 {

namespace {

// The catalogues the program's windows draw on: the widgets' standard texts
// and the serial port's error texts.
constexpr std::array kCatalogues = {"qtbase", "qtserialport"};

// The translators live as children of the application, so they go with it.
const char* const kTranslatorName = "rv47QtTranslation";
const char* const kLanguageProperty = "rv47QtTranslationLanguage";

void removeInstalled(QCoreApplication& app) {
    // findChildren returns a separate list, so deleting children inside the loop does not disturb
    // the iteration.
    const auto installed =
        app.findChildren<QTranslator*>(QLatin1String(kTranslatorName), Qt::FindDirectChildrenOnly);
    for (QTranslator* translator : installed) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

} // namespace

QString qtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

int qtTranslationLanguage() {
    const QCoreApplication* app = QCoreApplication::instance();
    // A property never set converts to 0, which reads as English.
    return app ? app->property(kLanguageProperty).toInt() : 0;
}

bool useQtTranslations(int languageIndex) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    const int language = languageIndex == 1 ? 1 : 0;
    if (language == qtTranslationLanguage())
        return true;

    removeInstalled(*app);
    // Reset before loading, so a failed load leaves 0 and a later call for Chinese tries again
    // instead of returning early.
    app->setProperty(kLanguageProperty, 0);
    if (language == 0)
        return true; // Qt's own texts are English

    const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    bool loaded = false;
    for (const char* catalogue : kCatalogues) {
        auto* translator = new QTranslator(app);
        translator->setObjectName(QLatin1String(kTranslatorName));
        if (translator->load(chinese, QLatin1String(catalogue), QStringLiteral("_"),
                             qtTranslationsFolder()) &&
            QCoreApplication::installTranslator(translator)) {
            loaded = true;
        } else {
            delete translator;
        }
    }
    // One catalogue out of the two is enough to count as Chinese.
    if (loaded)
        app->setProperty(kLanguageProperty, 1);
    return loaded;
}

} // namespace rv47
