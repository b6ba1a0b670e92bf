#pragma once
#include <QFont>
#include <QString>

namespace platform::ui {

// The font a dialog template names, mapped onto an installed font that shows
// the Chinese texts ("宋体", "MS Shell Dlg", "MS Sans Serif" have no
// counterpart here).
QFont TemplateFont(const QString& face, int points);

}  // namespace platform::ui
