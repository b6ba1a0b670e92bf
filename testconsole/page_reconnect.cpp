#include "testconsole/page_reconnect.h"

#include <QLabel>

#include "resources/testconsole/dialog_templates.h"
#include "resources/testconsole/link_targets.h"
#include "testconsole/page_fonts.h"

using namespace testconsole;

Page_Reconnect::Page_Reconnect(QWidget* parent)
    : QWidget(parent), built_(this, ReconnectPageTemplate()) {
    setAutoFillBackground(true);  // the page covers the main dialog's text
    auto* status = built_.As<QLabel>(id::kReconnectStatus);
    status->setFont(MessageFontArial(true));
    status->setWordWrap(false);
    siteLink_.Attach(built_.As<QLabel>(id::kSiteLink));
    siteLink_.SetLinkUrl(links::kSiteUrl);
    mailLink_.Attach(built_.As<QLabel>(id::kMailLink));
    mailLink_.SetLinkUrl(links::kMailUrl);
}

void Page_Reconnect::SetStatusText(const QString& text) {
    built_.As<QLabel>(id::kReconnectStatus)->setText(text);
}

QString Page_Reconnect::StatusText() const {
    return built_.As<QLabel>(id::kReconnectStatus)->text();
}
