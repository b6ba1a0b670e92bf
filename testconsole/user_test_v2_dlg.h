#pragma once
// User_Test_V2Dlg: the test console's main window. It shows itself first and
// then opens the first device it can find (or the one the user chose on the
// reconnect page), names its version and identifier in the title, and leads
// to the execute and reconnect pages through the navigation bar.
#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QLabel>  // completes the types the control headers point at
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
    // The first show builds the window (OnInitDialog) before it appears.
    void showEvent(QShowEvent* event) override;
    // The first paint starts the connection sequence, so that the window is
    // on the screen, saying that it connects, while it runs.
    void paintEvent(QPaintEvent* event) override;
    // Offers the about box.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A device the user chose: the server that lists it and its
    // answer-to-reset, which outlive the slot index of one enumeration.
    struct DeviceChoice {
        std::string server;
        std::array<std::uint8_t, 64> atr;
        bool Matches(const deviceapi::DeviceContext& record) const;
    };

    // Builds the bar, the caption and the pages. False when the bar cannot
    // be made: the dialog then stays without pages and device.
    bool OnInitDialog();
    // The pages, hidden until the bar shows one: made once the window is on
    // the screen, as nothing of them shows before.
    void CreatePages();
    // The first connection sequence, once the window is on the screen.
    void ConnectAtStart();
    // 1 when the device was opened, else 0.
    int ConnectDevice();
    void UpdateTitleAndItems();
    // Lists the devices of the last enumeration on the reconnect page.
    void ShowDevices();
    long OnOutbarNotify(int code, int index);
    // The reconnect of the bar's item: the connection sequence, then the
    // reconnect page with its outcome.
    void Reconnect();
    void OnDeviceChosen(int row);
    void FreeDeviceList();

    std::uint32_t m_dwDeviceVersion = 0;
    // The records of the last enumeration.
    deviceapi::DeviceContext* m_pDeviceList = nullptr;
    int m_bDeviceOpen = 0;
    // The record that is opened and that the execute page runs files on: the
    // first, unless the user chose another.
    deviceapi::DeviceContext* openDevice_ = nullptr;
    std::optional<DeviceChoice> chosen_;

    platform::ui::BuiltDialog built_;
    bool initialised_ = false;
    bool connectPending_ = false;  // built, waiting for the first paint
    Page_Reconnect* reconnectPage_ = nullptr;
    std::vector<deviceapi::DeviceContext> devices_;  // what m_pDeviceList points at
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
