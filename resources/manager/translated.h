#pragma once
// The string table's texts as the widgets show them.
#include <QString>

#include "platform/ui/qt_text.h"
#include "resources/manager/string_table.h"

namespace manager {

inline QString UiText(StringId id) {
    return platform::ui::Translated(LoadString(id));
}

}  // namespace manager
