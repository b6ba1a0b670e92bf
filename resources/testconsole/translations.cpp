/*
 * Hands the compiled-in English translation's resource path and the language to the platform
 * installer.
 */
#include "resources/testconsole/translations.h"

namespace testconsole {

void InstallTranslations(platform::ui::Language language) {
    platform::ui::InstallTranslations(QStringLiteral(":/i18n/trelvik_en"), language);
}

}  // namespace testconsole
