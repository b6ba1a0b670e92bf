#include <QApplication>

#include "manager/kestrin_manager_app.h"
#include "resources/manager/string_table.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The program's name, as the string table has it untranslated.
    QApplication::setApplicationName(
        QString::fromUtf8(manager::LoadString(manager::StringId::kAppTitle).source));
    return manager::CKestrinManagerApp().InitInstance();
}
