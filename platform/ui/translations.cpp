#include "platform/ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "platform/ui/qt_text.h"

namespace platform::ui {

void InstallTranslations() {
    // The programs speak Chinese; Qt's own texts follow them. Without the
    // translation files installed, Qt's English texts remain.
    static QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_CN"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtTexts);
    }
    InstallQtTextTranslator();
}

}  // namespace platform::ui
