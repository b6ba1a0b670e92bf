#pragma once
// Every failure the console reports: a box with the caption "错误", the error
// icon and one OK button, owned by the window that raises it.
#include <QString>

class QWidget;

namespace testconsole {

void ShowError(QWidget* owner, const QString& text);

}  // namespace testconsole
