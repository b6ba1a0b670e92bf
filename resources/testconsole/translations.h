#pragma once
// Trelvik's texts in the user's language: the English translation, compiled
// into the program from trelvik_en.ts, or the Chinese source texts. Shared
// by the console and trelvikctl.
#include "platform/ui/translations.h"

namespace testconsole {

// Qt's own texts follow; see platform::ui::InstallTranslations.
void InstallTranslations(platform::ui::Language language = platform::ui::UserLanguage());

}  // namespace testconsole
