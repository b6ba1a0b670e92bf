#pragma once
// What a window manager sends when the user closes a window, for tests that
// run a program on an X server without one. (Apart, as Xlib's macros clash
// with other headers.)
#include <string>

namespace testconsole::test {

// Sends WM_DELETE_WINDOW to `window` on `display`; false when the display
// cannot be opened.
bool RequestWindowClose(const std::string& display, unsigned long window);

}  // namespace testconsole::test
