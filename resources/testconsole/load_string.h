#pragma once
// A string resource through Qt's translators, for the dialogs.
#include <QString>

#include "platform/ui/qt_text.h"
#include "resources/testconsole/string_table.h"

namespace testconsole {

// Empty for an id the table lacks.
inline QString LoadString(int id) {
    return platform::ui::Translated(StringResource(id));
}

}  // namespace testconsole
