/*
 * Builds the About dialog from its template and closes it as accepted when OK is clicked.
 */
#include "manager/about_dlg.h"

#include <QPushButton>

#include "platform/ui/dialog_builder.h"
#include "resources/manager/dialog_templates.h"

namespace manager {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    // No context-help button in the title bar.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    platform::ui::BuiltDialog built(this, AboutTemplate());
    connect(built.As<QPushButton>(kOkButton), &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace manager
