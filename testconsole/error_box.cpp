/*
 * Shows text in a modal error box with the kErrorCaption string as its title, the error icon, and
 * owner as its parent.
 */
#include "testconsole/error_box.h"

#include "platform/ui/message_box.h"
#include "resources/testconsole/load_string.h"

namespace testconsole {

void ShowError(QWidget* owner, const QString& text) {
    platform::ui::ShowMessage(owner, text, LoadString(strings::kErrorCaption),
                              platform::ui::MessageIcon::kError);
}

}  // namespace testconsole
