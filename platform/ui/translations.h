#pragma once
// The translations a console shows its texts in: Qt's own texts (standard
// buttons, the edit boxes' context menus) in the program's language, and the
// program's own texts, also those of code without Qt, through the same
// translators.
namespace platform::ui {

// Call once, after the application object exists and before any window.
void InstallTranslations();

}  // namespace platform::ui
