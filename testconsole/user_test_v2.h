#pragma once
// User_Test_V2: the test console's application object. It switches the trace
// log off, shows the main dialog modally and ends the program with it.
namespace testconsole {

class User_Test_V2 {
public:
    User_Test_V2();
    // Runs the main dialog; the program's exit code.
    int InitInstance(int& argc, char** argv);
};

}  // namespace testconsole
