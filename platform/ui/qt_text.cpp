/*
 * Connects platform texts to QCoreApplication::translate, keyed by each text's context and source.
 */
#include "platform/ui/qt_text.h"

#include <QCoreApplication>

namespace platform::ui {

QString Translated(const Text& text) {
    return QCoreApplication::translate(text.context, text.source);
}

void InstallQtTextTranslator() {
    InstallTextTranslator([](const Text& text) { return Translated(text).toStdString(); });
}

}  // namespace platform::ui
