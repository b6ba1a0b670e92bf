// Apart from the rest of VirtualScreen: Xlib's macros clash with other headers.
#include <X11/Xlib.h>

#include "platform/ui/tests/virtual_screen.h"

namespace platform::ui::test {

// Opens its own connection to this server, sends the ClientMessage that a window manager sends,
// and closes the connection; XCloseDisplay flushes the queued event before it returns.
bool VirtualScreen::RequestClose(Window window) const {
    Display* connection = XOpenDisplay(name_.c_str());
    if (connection == nullptr)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    // Format 32 because data.l holds the atom and the timestamp as longs.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(connection, window, False, NoEventMask, &event);
    XCloseDisplay(connection);
    return true;
}

}  // namespace platform::ui::test
