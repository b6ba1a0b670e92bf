#include "manager/kestrin_manager_app.h"

#include "manager/core/library_key_service.h"
#include "manager/kestrin_manager_dlg.h"
#include "platform/ui/prompt_bridge.h"
#include "resources/manager/translations.h"

namespace manager {

int CKestrinManagerApp::InitInstance() {
    platform::ui::InstallPromptBridge();
    // The user's language, for Qt's own texts too; code without Qt (node
    // texts, find failures) reaches the same translators.
    InstallTranslations();
    LibraryKeyService service;
    CKestrinManagerDlg dialog(service);
    dialog.exec();  // its result is not examined
    return 0;
}

}  // namespace manager
