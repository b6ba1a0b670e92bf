// trelvik: the test console for device servers.
#include <QCoreApplication>
#include <cstdio>

#include "platform/process_info.h"
#include "resources/testconsole/string_table.h"
#include "resources/testconsole/translations.h"
#include "testconsole/user_test_v2.h"

int main(int argc, char** argv) {
    // When help is requested, only a core application and the translations are set up; the help
    // text goes to stdout and the program exits with 0.
    if (platform::HelpRequested(argc, argv)) {
        QCoreApplication application(argc, argv);
        testconsole::InstallTranslations();
        std::fputs(testconsole::LoadText(testconsole::strings::kConsoleHelp).c_str(), stdout);
        return 0;
    }
    // Otherwise InitInstance runs the console, and its result becomes the exit code.
    testconsole::User_Test_V2 theApp;
    return theApp.InitInstance(argc, argv);
}
