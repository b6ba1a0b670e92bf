/*
 * Picks the user's language from the environment and installs the matching translators: Qt's
 * Chinese file in Chinese, the program's English file in English. Either way it then installs the
 * hook that lets code without Qt use them.
 */
#include "platform/ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "platform/ui/qt_text.h"

namespace platform::ui {
namespace {

// The C locale by any of its names ("C", "POSIX", "C.UTF-8"), or none set:
// the programs' own texts, as gettext ignores LANGUAGE there.
bool IsCLocale(const QString& name) {
    // "C.UTF-8" and "C@..." count as C; the comparison is case-sensitive, so a name such as
    // "ca_ES.UTF-8" does not.
    return name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX") ||
           name.startsWith(QLatin1String("C.")) || name.startsWith(QLatin1String("C@"));
}

QString MessagesLocale() {
    // The first variable that is set and not empty wins; an empty one counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (QString value = qEnvironmentVariable(name); !value.isEmpty())
            return value;
    }
    return {};
}

}  // namespace

Language ChooseLanguage(const QString& messagesLocale, const QStringList& uiLanguages) {
    if (IsCLocale(messagesLocale))
        return Language::kChinese;
    for (const QString& tag : uiLanguages) {
        // Script and region are ignored: "zh-TW" and "zh-Hans-CN" both count as Chinese, while
        // tags such as "de" or "C" decide nothing and are skipped.
        const QLocale::Language language = QLocale(tag).language();
        if (language == QLocale::English)
            return Language::kEnglish;
        if (language == QLocale::Chinese)
            return Language::kChinese;
    }
    return Language::kChinese;
}

Language UserLanguage() {
    return ChooseLanguage(MessagesLocale(), QLocale::system().uiLanguages());
}

void InstallTranslations(const QString& englishFile, Language language) {
    static QTranslator qtTexts;
    static QTranslator programTexts;
    // Both translators are removed first, so repeated calls never stack them, and the one that
    // `language` does not need stays out.
    QCoreApplication::removeTranslator(&qtTexts);
    QCoreApplication::removeTranslator(&programTexts);
    if (language == Language::kEnglish) {
        if (programTexts.load(englishFile))
            QCoreApplication::installTranslator(&programTexts);
    } else if (qtTexts.load(QStringLiteral("qtbase_zh_CN"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Without Qt's translation files installed, its English texts remain.
        QCoreApplication::installTranslator(&qtTexts);
    }
    InstallQtTextTranslator();
}

}  // namespace platform::ui
