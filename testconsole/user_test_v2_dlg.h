#pragma once
// User_Test_V2Dlg: the test console's main window. It shows itself first and
// then opens the first device it can find (or the one the user chose on the
// reconnect page), names its version and identifier in the title, and leads
// to the execute and reconnect pages through the navigation bar. The device
// is its worker's: the window stays responsive while a call runs, shows what
// runs, and closes at once, abandoning the call.
#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QLabel>  // completes the types the control headers point at
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "controls/caption_bar.h"
#include "controls/image_list.h"
#include "controls/link_label.h"
#include "controls/out_bar_ctrl.h"
#include "controls/out_bar_label_edit.h"
#include "platform/ui/dialog_builder.h"
#include "testconsole/session/device_connection.h"

namespace testconsole {

class DeviceWorker;
class Page_Execute;
class Page_Reconnect;

class User_Test_V2Dlg : public QDialog {
    Q_OBJECT
public:
    explicit User_Test_V2Dlg(QWidget* parent = nullptr);
    // Abandons a device call in flight and releases the device.
    ~User_Test_V2Dlg() override;

protected:
    // The first show builds the window (OnInitDialog) before it appears.
    void showEvent(QShowEvent* event) override;
    // The first paint starts the connection sequence, so that the window is
    // on the screen, saying that it connects, while it runs.
    void paintEvent(QPaintEvent* event) override;
    // Offers the about box.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Builds the bar, the caption and the pages. False when the bar cannot
    // be made: the dialog then stays without pages and device.
    bool OnInitDialog();
    // The pages, hidden until the bar shows one: made once the window is on
    // the screen, as nothing of them shows before.
    void CreatePages();
    // The first connection sequence, once the window is on the screen.
    void ConnectAtStart();
    // Starts the connection sequence on the worker; its outcome comes to
    // OnConnected.
    void ConnectDevice(bool reconnecting);
    void OnConnected(const ConnectOutcome& outcome, bool reconnecting);
    void UpdateTitleAndItems();
    // Lists the devices of the last enumeration on the reconnect page.
    void ShowDevices();
    long OnOutbarNotify(int code, int index);
    // What the reconnect item does, asked for by the execute page.
    void ShowReconnect();
    // The reconnect of the bar's item: the connection sequence, then the
    // reconnect page with its outcome.
    void Reconnect();
    void OnDeviceChosen(int row);
    // The busy pointer, the status line and the controls that start device
    // calls, as the worker's state says.
    void OnDeviceActivity();

    std::uint32_t m_dwDeviceVersion = 0;
    int m_bDeviceOpen = 0;
    // The devices of the last enumeration and the open one among them.
    std::vector<ListedDevice> devices_;
    int openDevice_ = -1;
    std::optional<DeviceChoice> chosen_;

    platform::ui::BuiltDialog built_;
    std::unique_ptr<DeviceWorker> device_;
    bool initialised_ = false;
    bool connectPending_ = false;  // built, waiting for the first paint
    Page_Reconnect* reconnectPage_ = nullptr;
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
