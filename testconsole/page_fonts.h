#pragma once
// The bold face of the caption bar and the reconnect status, and the face of
// the explanatory text: the system's message font made Arial, 15 pixels high.
#include <QFont>

namespace testconsole {

QFont MessageFontArial(bool bold);

}  // namespace testconsole
