#include "testconsole/user_test_v2_dlg.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>

#include "controls/window_style.h"
#include "platform/ui/message_box.h"
#include "resources/testconsole/dialog_templates.h"
#include "resources/testconsole/icons.h"
#include "resources/testconsole/link_targets.h"
#include "resources/testconsole/string_table.h"
#include "testconsole/about_dlg.h"
#include "testconsole/core/execute_messages.h"
#include "testconsole/page_execute.h"
#include "testconsole/page_fonts.h"
#include "testconsole/page_reconnect.h"
#include "testconsole/trace_site.h"

using namespace testconsole;
using deviceapi::kTraceDetail;
using deviceapi::kTraceError;

namespace {

constexpr unsigned kAboutCommand = 0x0010;
constexpr int kOutBarId = 0xE900;
constexpr int kCaptionBarId = 0xFFFF;
constexpr std::uint32_t kCaptionStyle = 0x10000201;  // visible, text centred both ways

// What the window says before any page is chosen. The configuration is
// qv7cli.ini in the current directory, which is where the program reads it.
const char kExplanation[] =
    "\n\n    本工具是为了便于开发商完成网络版的程序测试功能，以及作相应的演示应用。\n"
    "    本工具仅为网络版测试的客户端，需要和服务器端配合使用。仅对网络版适用，而且仅有测试功能。"
    "对于单机版以及网络版的设置功能，另有通用的设置工具。\n"
    "    通过修改当前工作目录下的qv7cli.ini文件，可以指定任意IP地址作为服务器端。\n";

const char kConnecting[] = "\n\n\n\n\n\n\n              正在连接......";

QString VersionText(std::uint32_t version) {
    switch (version) {
        case 0x20000:
            return " 2.0 版设备";
        case 0x20001:
            return " 2.1 版设备";
        case 0x20002:
            return " 2.2 版设备";
        case 0x20300:
            return " 2.3 版设备";
        default:
            return " 3.0 版设备";
    }
}

}  // namespace

User_Test_V2Dlg::User_Test_V2Dlg(QWidget* parent)
    : QDialog(parent),
      built_(this, MainDialogTemplate()),
      m_hIcon(ResourceIcon(icon::kApplication)) {}

int User_Test_V2Dlg::exec() {
    if (!initialised_)
        OnInitDialog();
    return QDialog::exec();
}

User_Test_V2Dlg::~User_Test_V2Dlg() {
    if (m_pDeviceList != nullptr) {
        FreeDeviceList();
        TRACE_HERE(kTraceDetail, "关闭卡片句柄");  // T14
    }
}

bool User_Test_V2Dlg::OnInitDialog() {
    initialised_ = true;
    setWindowIcon(m_hIcon);

    if (!m_wndOutBar.Create(controls::ws::kVisible, QRect(), this, kOutBarId,
                            controls::COutBarCtrl::kAnimateFoldersFlag)) {
        return false;
    }
    m_wndOutBar.SetOwner([this](int code, const controls::OutBarNotifyParam& param) {
        return OnOutbarNotify(code, param.index);
    });
    for (int id = icon::kFirstPageIcon; id <= icon::kLastPageIcon; ++id) {
        const QIcon picture = ResourceIcon(id);
        smallImages_.Add(picture);
        largeImages_.Add(picture);
    }
    m_wndOutBar.SetImageList(&largeImages_, controls::COutBarCtrl::kLargeImages);
    m_wndOutBar.SetImageList(&smallImages_, controls::COutBarCtrl::kSmallImages);
    m_wndOutBar.AddFolder("网络版测试工具", 0);
    m_wndOutBar.SetSelFolder(0);
    m_wndOutBar.setGeometry(built_.Control(id::kOutBarPlace)->geometry());
    m_wndOutBar.show();

    m_wndCaptionBar.Create(this, "TamrexIV 网络版测试工具", controls::CCaptionBar::kFrameFlag,
                           kCaptionStyle, QRect(), kCaptionBarId);
    m_wndCaptionBar.m_clrBackground = palette().color(QPalette::Mid);  // button shadow
    m_wndCaptionBar.m_clrText = palette().color(QPalette::Base);       // window colour
    captionFont_ = MessageFontArial(true);
    m_wndCaptionBar.SetAppearance(4, &captionFont_, QString(), m_hIcon);
    m_wndCaptionBar.setGeometry(built_.Control(id::kCaptionPlace)->geometry());
    m_wndCaptionBar.show();

    m_textFont = MessageFontArial(false);
    auto* explanation = built_.As<QLabel>(id::kExplanation);
    explanation->setFont(m_textFont);
    explanation->setTextFormat(Qt::PlainText);
    explanation->setContentsMargins(6, 0, 6, 0);  // keep the text off the bar's edge
    explanation->setText(kExplanation);

    mailLink_.Attach(built_.As<QLabel>(id::kMailLink));
    mailLink_.SetLinkUrl(links::kMailUrl);
    siteLink_.Attach(built_.As<QLabel>(id::kSiteLink));
    siteLink_.SetLinkUrl(links::kSiteUrl);

    const QRect pageRect = explanation->geometry();
    m_pageExecute = new Page_Execute(this, &m_pDeviceList);
    m_pageReconnect = new Page_Reconnect(this);
    for (QWidget* page :
         {static_cast<QWidget*>(m_pageExecute), static_cast<QWidget*>(m_pageReconnect)}) {
        page->setFixedSize(pageRect.size());
        page->move(pageRect.topLeft());
        page->hide();
    }

    m_pDeviceList = nullptr;
    ConnectDevice();
    return true;
}

void User_Test_V2Dlg::FreeDeviceList() {
    // Only an opened record is closed; one that failed to open is just freed.
    if (m_bDeviceOpen == 1)
        deviceapi::CloseDevice(m_pDeviceList);
    m_deviceBuffer.reset();
    m_pDeviceList = nullptr;
}

void User_Test_V2Dlg::ShowError(const QString& text) {
    platform::ui::ShowMessage(this, text, "错误", platform::ui::MessageIcon::Error);
}

int User_Test_V2Dlg::ConnectDevice() {
    TRACE_HERE(kTraceDetail, "准备重新连接卡片");      // T1
    TRACE_HERE(kTraceDetail, "准备关闭硬件设备句柄");  // T2
    if (m_pDeviceList != nullptr) {
        FreeDeviceList();
        TRACE_HERE(kTraceDetail, "关闭原来的卡片句柄");  // T3
    }
    m_pDeviceList = nullptr;
    m_bDeviceOpen = 0;
    TRACE_HERE(kTraceDetail, "准备第一次列举硬件设备句柄，得到存储大小");  // T4

    std::uint32_t size = 0;
    std::uint32_t result = deviceapi::EnumDevices(nullptr, &size);
    if (size == 0) {
        UpdateTitleAndItems();
        ShowError(LoadString(ids::kNoDevice));
        TRACE_HERE(kTraceError, "没有到列举硬件设备句柄，返回错误代码为0x%08X", result);  // T5
        return 0;
    }
    TRACE_HERE(kTraceDetail, "第一次列举硬件设备句柄成功，返回存储空间为%d",
               static_cast<int>(size));  // T6
    // Whole records, enough for the bytes the enumeration asked for.
    m_deviceBuffer.reset(new deviceapi::DeviceContext[(size + deviceapi::kDeviceRecordSize - 1) /
                                                      deviceapi::kDeviceRecordSize]());
    m_pDeviceList = m_deviceBuffer.get();
    TRACE_HERE(kTraceDetail, "准备第二次列举硬件设备句柄");  // T7
    result = deviceapi::EnumDevices(m_pDeviceList, &size);
    if (result != deviceapi::kDeviceOk) {
        UpdateTitleAndItems();
        ShowError(LoadString(ids::kNoDevice));
        TRACE_HERE(kTraceError, "第二次列举硬件设备句柄失败，返回错误代码为%d",
                   static_cast<int>(result));  // T8
        return 0;
    }
    TRACE_HERE(kTraceDetail, "第二次列举硬件设备句柄成功，开始打开硬件设备句柄");  // T9
    result = deviceapi::OpenDevice(m_pDeviceList);
    if (result != deviceapi::kDeviceOk) {
        UpdateTitleAndItems();
        ShowError(QString::fromStdString(ConnectFailedMessage(result)));
        TRACE_HERE(kTraceError, "打开硬件设备句柄失败，返回错误代码为%d",
                   static_cast<int>(result));  // T10
        return 0;
    }
    m_bDeviceOpen = 1;
    m_dwDeviceVersion = m_pDeviceList->dwDeviceVersion;
    TRACE_HERE(kTraceDetail, "打开硬件设备句柄成功");  // T11
    if (m_dwDeviceVersion >= 0x20000) {
        TRACE_HERE(kTraceDetail, "该硬件设备内的Vantok为2.0版");  // T12
    }
    UpdateTitleAndItems();
    return 1;
}

void User_Test_V2Dlg::UpdateTitleAndItems() {
    TRACE_HERE(kTraceDetail, "准备改变标题栏内容以及可见按钮");  // T13
    QString title = LoadString(ids::kTitle);
    if (m_bDeviceOpen == 1)
        title += VersionText(m_dwDeviceVersion);

    if (m_wndOutBar.IsValidItem(1))
        m_wndOutBar.RemoveItem(1);
    if (m_wndOutBar.IsValidItem(0))
        m_wndOutBar.RemoveItem(0);
    if (m_bDeviceOpen == 1) {
        m_wndOutBar.InsertItem(0, 0, "执行文件", 0, 0);
        m_wndOutBar.InsertItem(0, 1, "重新连接", 1, 0);
        setWindowTitle(title);
    } else {
        setWindowTitle(title + " " + LoadString(ids::kNoNetworkDevice));
        // Position 1 is past the end of the empty folder: the item lands at index 0.
        m_wndOutBar.InsertItem(0, 1, "重新连接", 1, 0);
    }
    m_wndOutBar.update();
}

long User_Test_V2Dlg::OnOutbarNotify(int code, int index) {
    if (code != controls::kNotifyItemClick)
        return 0;
    const int folder = m_wndOutBar.GetSelFolder();
    // Without a device the single item is the reconnect item.
    const int k = m_bDeviceOpen == 1 ? index : index + 1;
    for (int id : {id::kSiteLink, id::kMailLink, id::kSiteLabel, id::kMailLabel}) {
        built_.Control(id)->hide();
    }
    if (folder != 0)
        return 0;

    m_pageExecute->hide();
    m_pageReconnect->hide();
    m_wndCaptionBar.SetTextAndIcon(m_wndOutBar.GetItemText(index), smallImages_.GetIcon(k));
    if (k == 0) {
        m_pageExecute->show();
    } else if (k == 1) {
        auto* explanation = built_.As<QLabel>(id::kExplanation);
        explanation->setText(kConnecting);
        explanation->repaint();  // the connection blocks; show that it runs
        ConnectDevice();
        m_pageReconnect->SetStatusText(m_bDeviceOpen == 1 ? "重新连接卡片成功"
                                                          : "重新连接卡片失败");
        m_pageReconnect->show();
    }
    return 0;
}

void User_Test_V2Dlg::OnSysCommand(unsigned command) {
    if ((command & 0xFFF0) == kAboutCommand) {
        CAboutDlg about(this);
        about.exec();
    }
}

void User_Test_V2Dlg::contextMenuEvent(QContextMenuEvent* event) {
    // This platform has no system menu to extend: the About entry lives in
    // the window's context menu.
    const QString text = LoadString(ids::kAboutMenu);
    if (text.isEmpty())
        return;
    QMenu menu(this);
    menu.addAction(text, this, [this] { OnSysCommand(kAboutCommand); });
    menu.exec(event->globalPos());
}
