// trelvik: the test console for device servers.
#include "testconsole/user_test_v2.h"

int main(int argc, char** argv) {
    testconsole::User_Test_V2 theApp;
    return theApp.InitInstance(argc, argv);
}
