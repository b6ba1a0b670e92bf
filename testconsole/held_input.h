#pragma once
// A device call on the user-interface thread holds back whatever the user
// does meanwhile, and a message or result box shown straight after it would
// block the window before that arrives: a request to close it would be lost.
#include <QWidget>

namespace testconsole {

// Delivers what queued up during a call that just returned: closing the
// window or pressing Escape takes effect; clicks and other keys, meant for a
// window that was not answering, are dropped, as a box over it would drop
// them. False when the window was closed.
bool DeliverHeldInput(QWidget* window);

}  // namespace testconsole
