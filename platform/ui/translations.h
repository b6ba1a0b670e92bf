#pragma once
// The language a program shows its texts in, and the translators that give
// them: Qt's own texts (standard buttons, the edit boxes' context menus) and
// the program's, also those of code without Qt. Qt Core only, so that the
// command-line tools speak the same language as the consoles.
#include <QString>
#include <QStringList>

namespace platform::ui {

enum class Language { kChinese, kEnglish };

// English when the messages locale (`messagesLocale`: LC_ALL, else
// LC_MESSAGES, else LANG) is not C or POSIX and `uiLanguages` name English
// before Chinese; otherwise Chinese, the programs' own language.
Language ChooseLanguage(const QString& messagesLocale, const QStringList& uiLanguages);

// The user's language, from the environment (QLocale::system()'s interface
// languages, which read LANGUAGE, LC_ALL, LC_MESSAGES and LANG).
Language UserLanguage();

// Installs the translators of `language`: in English the program's
// translation `englishFile` (a .qm file without its suffix, such as
// ":/i18n/trelvik_en") with Qt's own texts as they are; in Chinese, the
// source texts with Qt's Chinese translations. Call after the application
// object exists and before any window; a later call changes the language.
void InstallTranslations(const QString& englishFile, Language language);

}  // namespace platform::ui
