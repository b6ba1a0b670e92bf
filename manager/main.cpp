#include <QApplication>

#include "manager/kestrin_manager_app.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KestrinManager"));
    return manager::CKestrinManagerApp().InitInstance();
}
