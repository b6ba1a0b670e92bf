#include "testconsole/page_reconnect.h"

#include <QLabel>

#include "resources/testconsole/dialog_templates.h"
#include "resources/testconsole/link_targets.h"
#include "testconsole/page_fonts.h"

namespace testconsole {

Page_Reconnect::Page_Reconnect(QWidget* parent)
    : QWidget(parent), built_(this, ReconnectPageTemplate()) {
    setObjectName("reconnectPage");
    setAutoFillBackground(true);  // the page covers the main dialog's text
    auto* status = built_.As<QLabel>(control::kReconnectStatus);
    status->setFont(MessageFontArial(true));
    status->setWordWrap(false);
    siteLink_.Attach(built_.As<QLabel>(control::kSiteLink));
    siteLink_.SetLinkUrl(links::kSiteUrl);
    mailLink_.Attach(built_.As<QLabel>(control::kMailLink));
    mailLink_.SetLinkUrl(links::kMailUrl);
}

void Page_Reconnect::SetStatusText(const QString& text) {
    built_.As<QLabel>(control::kReconnectStatus)->setText(text);
}

}  // namespace testconsole
