#include "manager/kestrin_manager_app.h"

#include "manager/core/library_key_service.h"
#include "manager/kestrin_manager_dlg.h"
#include "platform/ui/prompt_bridge.h"

namespace manager {

int CKestrinManagerApp::InitInstance() {
    platform::ui::InstallPromptBridge();
    LibraryKeyService service;
    CKestrinManagerDlg dialog(service);
    dialog.exec();  // its result is not examined
    return 0;
}

}  // namespace manager
