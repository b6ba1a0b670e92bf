/*
 * Builds the about box from its dialog template, then adds what the template lacks: the
 * application icon on the picture label, the site link's target and closing on OK.
 */
#include "testconsole/about_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "resources/testconsole/dialog_templates.h"
#include "resources/testconsole/icons.h"
#include "resources/testconsole/link_targets.h"

namespace testconsole {

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      built_(this, AboutTemplate()) {
    // The template's first row is the picture; it shows icon 128 at 32 pixels.
    auto* picture = qobject_cast<QLabel*>(built_.All().front());
    picture->setPixmap(ResourceIconPixmap(icon::kApplication, 32));
    picture->resize(32, 32);
    siteLink_.Attach(built_.As<QLabel>(control::kSiteLink));
    siteLink_.SetLinkUrl(links::kSiteUrl);
    // Accepting closes the box, so exec returns QDialog::Accepted.
    connect(built_.As<QPushButton>(control::kOk), &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace testconsole
