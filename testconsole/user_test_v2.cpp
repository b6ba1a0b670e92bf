/*
 * The application object. The constructor prepares the trace log. InitInstance creates the
 * QApplication, installs the prompt bridge and the translations, runs the main dialog modally, and
 * returns 0 whatever the dialog's result.
 */
#include "testconsole/user_test_v2.h"

#include <QApplication>

#include "platform/ui/prompt_bridge.h"
#include "resources/testconsole/translations.h"
#include "testconsole/session/trace_site.h"
#include "testconsole/user_test_v2_dlg.h"

namespace testconsole {

using deviceapi::kTraceDetail;

User_Test_V2::User_Test_V2() {
    // Off, with the threshold ready for a build that switches it on.
    deviceapi::ResetTrace(0, 0);
    deviceapi::SetTraceLevel(kTraceDetail);
    deviceapi::TraceWrite(kTraceDetail,
                          "//////////////////////////////////运行OrvikIV网络版用户测试程序"
                          "//////////////////////////////////");
}

int User_Test_V2::InitInstance(int& argc, char** argv) {
    // The application must exist before any widget, and it lives only for this call.
    QApplication app(argc, argv);
    QApplication::setApplicationName("trelvik");
    platform::ui::InstallPromptBridge();
    InstallTranslations();
    {
        // The inner scope destroys the dialog, and with it the device worker, before the
        // application object goes.
        User_Test_V2Dlg dlg;
        TRACE_HERE(kTraceDetail, "执行OrvikIV网络版用户测试程序");
        dlg.exec();
        deviceapi::TraceWrite(kTraceDetail,
                              "//////////////////////////////////关闭OrvikIV网络版用户测试程序"
                              "//////////////////////////////////");
    }
    // The exit code does not depend on how the dialog was closed.
    return 0;
}

}  // namespace testconsole
