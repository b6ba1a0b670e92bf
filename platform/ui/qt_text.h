#pragma once
// Qt's side of the program texts: a text through Qt's translation mechanism,
// and the translator that lets code without Qt reach the same translations.
#include <QString>

#include "platform/text.h"

namespace platform::ui {

// The text in the user's language, as Qt's loaded translators give it.
QString Translated(const Text& text);

// Routes platform::Tr through Qt's translators (QCoreApplication::translate).
void InstallQtTextTranslator();

}  // namespace platform::ui
