#include "manager/kestrin_manager_app.h"

#include "manager/core/library_key_service.h"
#include "manager/kestrin_manager_dlg.h"
#include "platform/ui/prompt_bridge.h"
#include "platform/ui/qt_text.h"

namespace manager {

int CKestrinManagerApp::InitInstance() {
    platform::ui::InstallPromptBridge();
    // Code without Qt (node texts, find failures) reaches the same translations.
    platform::ui::InstallQtTextTranslator();
    LibraryKeyService service;
    CKestrinManagerDlg dialog(service);
    dialog.exec();  // its result is not examined
    return 0;
}

}  // namespace manager
