#pragma once

namespace manager {

// The application: shows the main dialog modally; the program ends with it.
class CKestrinManagerApp {
public:
    int InitInstance();
};

}  // namespace manager
