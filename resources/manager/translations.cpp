/*
 * Installs the English translation from Qt's resources for the given language.
 */
#include "resources/manager/translations.h"

namespace manager {

void InstallTranslations(platform::ui::Language language) {
    platform::ui::InstallTranslations(QStringLiteral(":/i18n/kestrinmanager_en"), language);
}

}  // namespace manager
