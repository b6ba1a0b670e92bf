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

class Page_Execute;
class Page_Reconnect;

class User_Test_V2Dlg : public QDialog {
    Q_OBJECT
public:
    explicit User_Test_V2Dlg(QWidget* parent = nullptr);
    // Releases the device.
    ~User_Test_V2Dlg() override;

    // Builds the bar, the caption, the pages and runs the first connection
    // sequence; exec() calls it once before the dialog shows. False when the
    // bar cannot be made: the dialog then stays without pages and device.
    bool OnInitDialog();
    int exec() override;

    // 1 when the device was opened, else 0.
    int ConnectDevice();
    void UpdateTitleAndItems();
    long OnOutbarNotify(int code, int index);
    // Command 16 (with its low four bits ignored) runs the about box.
    void OnSysCommand(unsigned command);

    std::uint32_t m_dwDeviceVersion = 0;
    deviceapi::DeviceContext* m_pDeviceList = nullptr;
    int m_bDeviceOpen = 0;

    // For tests and the demo: the parts of the window.
    const platform::ui::BuiltDialog& Built() const { return built_; }
    controls::COutBarCtrl& OutBar() { return m_wndOutBar; }
    controls::CCaptionBar& CaptionBar() { return m_wndCaptionBar; }
    Page_Execute* ExecutePage() const { return m_pageExecute; }
    Page_Reconnect* ReconnectPage() const { return m_pageReconnect; }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void FreeDeviceList();
    void ShowError(const QString& text);

    platform::ui::BuiltDialog built_;
    bool initialised_ = false;
    Page_Reconnect* m_pageReconnect = nullptr;
    std::unique_ptr<deviceapi::DeviceContext[]> m_deviceBuffer;  // what m_pDeviceList points at
    controls::CLinkLabel siteLink_;
    controls::CLinkLabel mailLink_;
    QIcon m_hIcon;
    Page_Execute* m_pageExecute = nullptr;
    QFont m_textFont;
    QFont captionFont_;
    controls::CCaptionBar m_wndCaptionBar;
    controls::COutBarCtrl m_wndOutBar;
    controls::CImageList largeImages_{QSize(32, 32)};
    controls::CImageList smallImages_{QSize(16, 16)};
};
