#pragma once

// Qt's own texts (message-box buttons, file dialogs, the context menus of
// text boxes, serial port errors) in the program's language. They come from
// the Qt translation files of the system (Debian: qt6-translations-l10n);
// where those are missing, Qt's texts stay English and nothing else changes.

#include <QString>

namespace rv47 {

/// Installs Qt's translations for the language (1 Chinese, anything else
/// English) in place of those of the previous language. Does nothing while
/// that language is already in force. True when Qt's texts now follow it.
bool useQtTranslations(int languageIndex);

/// The language whose Qt translations are installed (0 English when none are).
int qtTranslationLanguage();

/// The folder searched for the translation files.
QString qtTranslationsFolder();

} // namespace rv47
