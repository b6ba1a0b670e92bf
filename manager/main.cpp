/*
 * Starts the manager: a help request prints the translated console help and exits, and otherwise
 * the application is built, named and handed to the app object.
 */
#include <QApplication>
#include <cstdio>

#include "manager/kestrin_manager_app.h"
#include "platform/process_info.h"
#include "resources/manager/string_table.h"
#include "resources/manager/translations.h"

int main(int argc, char** argv) {
    if (platform::HelpRequested(argc, argv)) {
        // A core application without widgets is enough to load translations for the console text.
        QCoreApplication application(argc, argv);
        manager::InstallTranslations();
        std::fputs(manager::Tr(manager::StringId::kConsoleHelp).c_str(), stdout);
        return 0;
    }
    QApplication application(argc, argv);
    // The program's name, as the string table has it untranslated.
    QApplication::setApplicationName(
        QString::fromUtf8(manager::LoadString(manager::StringId::kAppTitle).source));
    // InitInstance's result becomes the exit code.
    return manager::CKestrinManagerApp().InitInstance();
}
