/*
 * Sets up the reconnect page from its dialog template and shows the last enumeration's devices in
 * a four-column list, with the open device in bold. A chosen row is turned into DeviceChosen. Only
 * EnableOpen enables or disables the open button, and both SetBusy and every change of the current
 * item call it, so a busy page or an empty selection keeps the button off.
 */
#include "testconsole/page_reconnect.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "resources/testconsole/dialog_templates.h"
#include "resources/testconsole/link_targets.h"
#include "resources/testconsole/load_string.h"
#include "testconsole/page_fonts.h"

namespace testconsole {

Page_Reconnect::Page_Reconnect(QWidget* parent)
    : QWidget(parent),
      built_(this, ReconnectPageTemplate()),
      devices_(built_.As<QTreeWidget>(control::kDevices)) {
    setObjectName("reconnectPage");
    setAutoFillBackground(true);  // the page covers the main dialog's text
    auto* status = built_.As<QLabel>(control::kReconnectStatus);
    status->setFont(MessageFontArial(true));
    status->setWordWrap(false);
    siteLink_.Attach(built_.As<QLabel>(control::kSiteLink));
    siteLink_.SetLinkUrl(links::kSiteUrl);
    mailLink_.Attach(built_.As<QLabel>(control::kMailLink));
    mailLink_.SetLinkUrl(links::kMailUrl);

    devices_->setHeaderHidden(false);
    devices_->setRootIsDecorated(false);
    devices_->setUniformRowHeights(true);
    devices_->setHeaderLabels(
        {LoadString(strings::kSlotColumn), LoadString(strings::kVersionColumn),
         LoadString(strings::kIdentifierColumn), LoadString(strings::kServerColumn)});
    devices_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    devices_->header()->setStretchLastSection(true);
    auto* open = built_.As<QPushButton>(control::kOpenChosen);
    // Off until a row becomes current; currentItemChanged then lets EnableOpen decide.
    open->setEnabled(false);
    connect(devices_, &QTreeWidget::currentItemChanged, this, &Page_Reconnect::EnableOpen);
    connect(open, &QPushButton::clicked, this, &Page_Reconnect::OnOpenChosen);
    // Activating a row (double-click or Enter) does not go through the button, so OnOpenChosen
    // checks busy_ itself.
    connect(devices_, &QTreeWidget::itemActivated, this, &Page_Reconnect::OnOpenChosen);
}

void Page_Reconnect::SetStatusText(const QString& text) {
    built_.As<QLabel>(control::kReconnectStatus)->setText(text);
}

void Page_Reconnect::SetDevices(const std::vector<DeviceRow>& devices, int open) {
    // clear() also drops the current item, which fires currentItemChanged and turns the button off
    // until a row is current again.
    devices_->clear();
    for (const DeviceRow& device : devices) {
        auto* item = new QTreeWidgetItem(
            devices_, {device.slot, device.version, device.identifier, device.server});
        // The row's index equals its position in `devices`, so an `open` of -1 marks no row; with
        // open 1, the second device is bolded and made current.
        if (devices_->indexOfTopLevelItem(item) == open) {
            QFont bold = devices_->font();
            bold.setBold(true);
            for (int column = 0; column < devices_->columnCount(); ++column)
                item->setFont(column, bold);
            devices_->setCurrentItem(item);
        }
    }
}

void Page_Reconnect::SetBusy(bool busy) {
    busy_ = busy;
    EnableOpen();
}

void Page_Reconnect::EnableOpen() {
    built_.Control(control::kOpenChosen)->setEnabled(!busy_ && devices_->currentItem() != nullptr);
}

void Page_Reconnect::OnOpenChosen() {
    // The emitted row is the top-level index, which is the device's position in the vector last
    // given to SetDevices.
    if (QTreeWidgetItem* current = devices_->currentItem(); current != nullptr && !busy_)
        emit DeviceChosen(devices_->indexOfTopLevelItem(current));
}

}  // namespace testconsole
