#pragma once
// KestrinManager's texts in the user's language: the English translation,
// compiled into the program from kestrinmanager_en.ts, or the Chinese
// source texts. Shared by the console and kestrinctl.
#include "platform/ui/translations.h"

namespace manager {

// Qt's own texts follow; see platform::ui::InstallTranslations.
void InstallTranslations(platform::ui::Language language = platform::ui::UserLanguage());

}  // namespace manager
