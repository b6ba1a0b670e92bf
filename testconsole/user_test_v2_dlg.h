#pragma once
// User_Test_V2Dlg: the test console's main window. It opens the first device
// it can find, names its version in the title, and leads to the execute and
// reconnect pages through the navigation bar.
#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QLabel>  // completes the types the control headers point at
#include <cstdint>
#include <memory>

#include "controls/caption_bar.h"
#include "controls/image_list.h"
#include "controls/link_label.h"
#include "controls/out_bar_ctrl.h"
#include "controls/out_bar_label_edit.h"
#include "deviceapi/orvik4.h"
#include "platform/ui/dialog_builder.h"

namespace testconsole {

class Page_Execute;
class Page_Reconnect;

class User_Test_V2Dlg : public QDialog {
    Q_OBJECT
public:
    explicit User_Test_V2Dlg(QWidget* parent = nullptr);
    // Releases the device.
    ~User_Test_V2Dlg() override;

protected:
    // The first show builds the window and connects (OnInitDialog), before
    // the window appears.
    void showEvent(QShowEvent* event) override;
    // Offers the about box.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Builds the bar, the caption and the pages and runs the first connection
    // sequence. False when the bar cannot be made: the dialog then stays
    // without pages and device.
    bool OnInitDialog();
    // 1 when the device was opened, else 0.
    int ConnectDevice();
    void UpdateTitleAndItems();
    long OnOutbarNotify(int code, int index);
    void FreeDeviceList();
    void ShowError(const QString& text);

    std::uint32_t m_dwDeviceVersion = 0;
    // The records of the last enumeration; the first is the device that is
    // opened and that the execute page runs files on.
    deviceapi::DeviceContext* m_pDeviceList = nullptr;
    int m_bDeviceOpen = 0;

    platform::ui::BuiltDialog built_;
    bool initialised_ = false;
    Page_Reconnect* reconnectPage_ = nullptr;
    std::unique_ptr<deviceapi::DeviceContext[]> deviceBuffer_;  // what m_pDeviceList points at
    controls::CLinkLabel siteLink_;
    controls::CLinkLabel mailLink_;
    QIcon icon_;
    Page_Execute* executePage_ = nullptr;
    QFont textFont_;
    QFont captionFont_;
    controls::CCaptionBar captionBar_;
    controls::COutBarCtrl outBar_;
    controls::CImageList largeImages_{QSize(32, 32)};
    controls::CImageList smallImages_{QSize(16, 16)};
};

}  // namespace testconsole
