// The yardstick for start-up figures: the least a Qt dialog with one Chinese
// label costs from exec to a visible window on this machine.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("空白对话框"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("测试")));
    dialog.show();
    return app.exec();
}
