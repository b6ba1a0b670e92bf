/*
 * The main window builds itself in stages. The constructor makes the template-built dialog and the
 * device worker. The first show runs OnInitDialog, which creates the bar and the caption. The
 * first paint after that schedules ConnectAtStart, which makes the pages and starts the first
 * connection on the worker. Each outcome reaches OnConnected, which stores the devices, rebuilds
 * the title and the bar's items, and lists the devices on the reconnect page. Clicks on the bar
 * and signals from the pages lead back to Reconnect, while the worker's Changed signal drives the
 * busy cursor, the enabled state of the bar and pages, and the status line.
 */
#include "testconsole/user_test_v2_dlg.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>
#include <iterator>

#include "controls/window_style.h"
#include "resources/testconsole/dialog_templates.h"
#include "resources/testconsole/icons.h"
#include "resources/testconsole/link_targets.h"
#include "resources/testconsole/load_string.h"
#include "testconsole/about_dlg.h"
#include "testconsole/device_worker.h"
#include "testconsole/error_box.h"
#include "testconsole/page_execute.h"
#include "testconsole/page_fonts.h"
#include "testconsole/page_reconnect.h"
#include "testconsole/session/trace_site.h"

namespace testconsole {
namespace {

using deviceapi::kTraceDetail;

constexpr int kOutBarId = 0xE900;
constexpr int kCaptionBarId = 0xFFFF;
constexpr std::uint32_t kCaptionStyle = 0x10000201;  // visible, text centred both ways

// A device version: its title for the window's caption, and its number for
// the device list, whose column header names what the number is (a column
// of whole titles would not fit the list).
struct DeviceVersion {
    // The version code reported by an opened device, matched exactly.
    std::uint32_t code;
    // The string id of the title text added to the window caption.
    int title;
    // The short number shown in the device list's version column.
    const char* number;
};

// Any other code is shown as 3.0.
const DeviceVersion& VersionOf(std::uint32_t code) {
    // The last entry, code 0, is the fallback: a code of 0 matches it in the loop, and an unlisted
    // code such as 0x20100 reaches it after the loop.
    static constexpr DeviceVersion kVersions[] = {{0x20000, strings::kVersion20, "2.0"},
                                                  {0x20001, strings::kVersion21, "2.1"},
                                                  {0x20002, strings::kVersion22, "2.2"},
                                                  {0x20300, strings::kVersion23, "2.3"},
                                                  {0, strings::kVersion30, "3.0"}};
    for (const DeviceVersion& version : kVersions) {
        if (version.code == code)
            return version;
    }
    return kVersions[std::size(kVersions) - 1];
}

QString VersionText(std::uint32_t version) {
    return LoadString(VersionOf(version).title);
}

}  // namespace

// The builder creates the template's controls as children of this dialog. The bar and the caption
// only get object names here, which the test helpers look up, and are created in OnInitDialog.
User_Test_V2Dlg::User_Test_V2Dlg(QWidget* parent)
    : QDialog(parent),
      built_(this, MainDialogTemplate()),
      device_(std::make_unique<DeviceWorker>()),
      icon_(ResourceIcon(icon::kApplication)) {
    outBar_.setObjectName("outBar");
    captionBar_.setObjectName("captionBar");
    // Every change in the worker's state goes to OnDeviceActivity.
    connect(device_.get(), &DeviceWorker::Changed, this, &User_Test_V2Dlg::OnDeviceActivity);
}

User_Test_V2Dlg::~User_Test_V2Dlg() {
    // Before the pages that wait for its results go.
    device_.reset();
}

void User_Test_V2Dlg::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system and is skipped, so the build runs once, on
    // the program's own first show().
    if (!initialised_ && !event->spontaneous()) {
        initialised_ = true;
        // A failed build leaves connectPending_ false, so no pages and no connection follow.
        connectPending_ = OnInitDialog();
    }
    QDialog::showEvent(event);
}

void User_Test_V2Dlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The flag is cleared before scheduling, so later paints never queue a second connection.
    if (connectPending_) {
        connectPending_ = false;
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, &User_Test_V2Dlg::ConnectAtStart);
    }
}

void User_Test_V2Dlg::CreatePages() {
    // The pages take the position and size of the template's explanation label.
    const QRect pageRect = built_.Control(control::kExplanation)->geometry();
    executePage_ = new Page_Execute(this, *device_);
    reconnectPage_ = new Page_Reconnect(this);
    connect(reconnectPage_, &Page_Reconnect::DeviceChosen, this, &User_Test_V2Dlg::OnDeviceChosen);
    // 执行 on a device whose session ended leads to the reconnect.
    connect(executePage_, &Page_Execute::ReconnectRequested, this, &User_Test_V2Dlg::ShowReconnect);
    // Both pages get the same fixed rectangle and start hidden; only the bar or a connection
    // outcome shows one.
    for (QWidget* page :
         {static_cast<QWidget*>(executePage_), static_cast<QWidget*>(reconnectPage_)}) {
        page->setFixedSize(pageRect.size());
        page->move(pageRect.topLeft());
        page->hide();
    }
}

void User_Test_V2Dlg::ConnectAtStart() {
    if (!isVisible())
        return;  // closed before it could connect
    // The pages must exist before ConnectDevice, because OnConnected and ShowDevices write to the
    // reconnect page.
    CreatePages();
    // false means the outcome replaces the explanation text instead of showing the reconnect page.
    ConnectDevice(false);
}

bool User_Test_V2Dlg::OnInitDialog() {
    setWindowIcon(icon_);

    // Without the bar the method ends here, before the caption, fonts, links and status line are
    // set up.
    if (!outBar_.Create(controls::ws::kVisible, QRect(), this, kOutBarId,
                        controls::COutBarCtrl::kAnimateFoldersFlag)) {
        return false;
    }
    // Bar notifications reach OnOutbarNotify with the clicked item's index.
    outBar_.SetOwner([this](int code, const controls::OutBarNotifyParam& param) {
        return OnOutbarNotify(code, param.index);
    });
    // Each page icon goes into both lists in the same order. Image index 0 serves the execute item
    // and 1 the reconnect item, as InsertItem and GetIcon use them.
    for (int id = icon::kFirstPageIcon; id <= icon::kLastPageIcon; ++id) {
        const QIcon picture = ResourceIcon(id);
        smallImages_.Add(picture);
        largeImages_.Add(picture);
    }
    outBar_.SetImageList(&largeImages_, controls::COutBarCtrl::kLargeImages);
    outBar_.SetImageList(&smallImages_, controls::COutBarCtrl::kSmallImages);
    // There is one folder, index 0; OnOutbarNotify ignores clicks in any other folder.
    outBar_.AddFolder(LoadString(strings::kFolderCaption), 0);
    outBar_.SetSelFolder(0);
    outBar_.setGeometry(built_.Control(control::kOutBarPlace)->geometry());
    outBar_.show();

    captionBar_.Create(this, LoadString(strings::kCaptionBarTitle),
                       controls::CCaptionBar::kFrameFlag, kCaptionStyle, QRect(), kCaptionBarId);
    captionBar_.m_clrBackground = palette().color(QPalette::Mid);  // button shadow
    captionBar_.m_clrText = palette().color(QPalette::Base);       // window colour
    captionFont_ = MessageFontArial(true);
    captionBar_.SetAppearance(4, &captionFont_, QString(), icon_);
    captionBar_.setGeometry(built_.Control(control::kCaptionPlace)->geometry());
    captionBar_.show();

    textFont_ = MessageFontArial(false);
    auto* explanation = built_.As<QLabel>(control::kExplanation);
    explanation->setFont(textFont_);
    explanation->setTextFormat(Qt::PlainText);
    explanation->setContentsMargins(6, 0, 6, 0);  // keep the text off the bar's edge
    // The window shows while it connects; the explanation follows.
    explanation->setText(LoadString(strings::kConnecting));
    setWindowTitle(LoadString(strings::kTitle));

    mailLink_.Attach(built_.As<QLabel>(control::kMailLink));
    mailLink_.SetLinkUrl(links::kMailUrl);
    siteLink_.Attach(built_.As<QLabel>(control::kSiteLink));
    siteLink_.SetLinkUrl(links::kSiteUrl);

    // The status line shows the worker's Doing() text, or the must-reconnect message, as plain
    // text on one line.
    auto* status = built_.As<QLabel>(control::kStatusLine);
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(false);
    return true;
}

void User_Test_V2Dlg::ConnectDevice(bool reconnecting) {
    // chosen_ is copied into the task, so a later choice does not change a connection that is
    // already running. The stop token is handed to Connect.
    device_->Run(
        LoadString(strings::kStatusConnecting), this,
        [choice = chosen_](DeviceConnection& connection, std::stop_token stop) {
            return connection.Connect(choice, std::move(stop));
        },
        [this, reconnecting](const ConnectOutcome& outcome) {
            OnConnected(outcome, reconnecting);
        });
}

void User_Test_V2Dlg::OnConnected(const ConnectOutcome& outcome, bool reconnecting) {
    // Every outcome, failed or not, replaces the device list and the open index.
    devices_ = outcome.devices;
    openDevice_ = outcome.open;
    // m_bDeviceOpen is 1 or 0. The version is updated only when a device is open; after a failure
    // it keeps the old value, which the title then does not use.
    m_bDeviceOpen = outcome.OpenDevice() != nullptr ? 1 : 0;
    if (m_bDeviceOpen == 1)
        m_dwDeviceVersion = outcome.OpenDevice()->version;
    // The title and the items first, then the box.
    UpdateTitleAndItems();
    ShowDevices();
    if (m_bDeviceOpen == 0)
        ShowError(this, QString::fromStdString(outcome.FailureMessage()));
    // A reconnect shows the reconnect page with a success or failure status; the first connection
    // only swaps the explanation text.
    if (reconnecting) {
        reconnectPage_->SetStatusText(
            LoadString(m_bDeviceOpen == 1 ? strings::kReconnected : strings::kReconnectFailed));
        reconnectPage_->show();
    } else {
        built_.As<QLabel>(control::kExplanation)->setText(LoadString(strings::kExplanation));
    }
}

void User_Test_V2Dlg::ShowDevices() {
    std::vector<DeviceRow> rows;
    // One row per listed device: slot, short version number (3.0 for unknown codes), identifier
    // and server.
    for (const ListedDevice& device : devices_) {
        rows.push_back(
            {QString::number(device.slot), QString::fromLatin1(VersionOf(device.version).number),
             QString::fromStdString(device.identifier), QString::fromStdString(device.server)});
    }
    // The open index goes along so the page can mark that row.
    reconnectPage_->SetDevices(rows, openDevice_);
}

void User_Test_V2Dlg::UpdateTitleAndItems() {
    TRACE_HERE(kTraceDetail, "准备改变标题栏内容以及可见按钮");  // T13
    // For version 0x20001 with identifier X, the title is the base title, then the 2.1 title text,
    // then kTitleDevice filled with X.
    QString title = LoadString(strings::kTitle);
    if (m_bDeviceOpen == 1) {
        title += VersionText(m_dwDeviceVersion);
        // Which of the devices found is open.
        if (const std::string& identifier = devices_[openDevice_].identifier; !identifier.empty())
            title += QString::fromStdString(LoadTextWithName(strings::kTitleDevice, identifier));
    }

    // Index 1 is removed before index 0, so the first removal does not shift the second.
    if (outBar_.IsValidItem(1))
        outBar_.RemoveItem(1);
    if (outBar_.IsValidItem(0))
        outBar_.RemoveItem(0);
    const QString reconnect = LoadString(strings::kReconnectItem);
    // With a device, execute sits at index 0 with image 0 and reconnect at 1 with image 1. Without
    // one, only reconnect remains, at index 0, still with image 1.
    if (m_bDeviceOpen == 1) {
        outBar_.InsertItem(0, 0, LoadString(strings::kExecuteItem), 0, 0);
        outBar_.InsertItem(0, 1, reconnect, 1, 0);
        setWindowTitle(title);
    } else {
        setWindowTitle(title + " " + LoadString(strings::kNoNetworkDevice));
        // Position 1 is past the end of the empty folder: the item lands at index 0.
        outBar_.InsertItem(0, 1, reconnect, 1, 0);
    }
    outBar_.update();
}

long User_Test_V2Dlg::OnOutbarNotify(int code, int index) {
    // Only item clicks are handled; every other notification returns 0.
    if (code != controls::kNotifyItemClick)
        return 0;
    const int folder = outBar_.GetSelFolder();
    // Without a device the single item is the reconnect item.
    const int k = m_bDeviceOpen == 1 ? index : index + 1;
    // This runs before the folder check, so the links and their labels hide on any item click,
    // even in another folder.
    for (int id :
         {control::kSiteLink, control::kMailLink, control::kSiteLabel, control::kMailLabel}) {
        built_.Control(id)->hide();
    }
    if (folder != 0)
        return 0;

    // Both pages hide first. k = 0 shows the execute page at once, while k = 1 shows the reconnect
    // page only when the new connection ends.
    executePage_->hide();
    reconnectPage_->hide();
    // The icon follows k, so with no device open, index 0 gets the reconnect icon 1.
    captionBar_.SetTextAndIcon(outBar_.GetItemText(index), smallImages_.GetIcon(k));
    if (k == 0) {
        executePage_->show();
    } else if (k == 1) {
        Reconnect();
    }
    return 0;
}

void User_Test_V2Dlg::ShowReconnect() {
    executePage_->hide();
    // Sets the caption as a click on the reconnect item would, since this path does not pass
    // through OnOutbarNotify.
    captionBar_.SetTextAndIcon(LoadString(strings::kReconnectItem), smallImages_.GetIcon(1));
    Reconnect();
}

void User_Test_V2Dlg::Reconnect() {
    // The page stays hidden while connecting; OnConnected shows it again with the outcome.
    reconnectPage_->hide();
    auto* explanation = built_.As<QLabel>(control::kExplanation);
    explanation->setText(LoadString(strings::kConnecting));
    // The connection uses chosen_, which OnDeviceChosen may have just set.
    ConnectDevice(true);
}

void User_Test_V2Dlg::OnDeviceChosen(int row) {
    // A negative row, or one at or past devices_.size(), is ignored.
    if (row < 0 || static_cast<std::size_t>(row) >= devices_.size())
        return;
    // The choice stays: every later reconnect, including one from the bar, asks for this device.
    chosen_ = DeviceChoice::Of(devices_[row]);
    Reconnect();
}

void User_Test_V2Dlg::OnDeviceActivity() {
    // The pages may not exist yet when the worker first reports, hence the null checks below.
    const bool busy = device_->Busy();
    // Arrow and hourglass: the window still answers.
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
    // A disabled bar takes no clicks, so no second connection can start while one runs.
    outBar_.setEnabled(!busy);
    if (executePage_ != nullptr)
        executePage_->SetBusy(busy);
    if (reconnectPage_ != nullptr)
        reconnectPage_->SetBusy(busy);
    QString status = device_->Doing();
    // When the worker is idle but requires a reconnect, the must-reconnect message replaces its
    // own text.
    if (!busy && device_->MustReconnect())
        status = LoadString(strings::kMustReconnect);
    built_.As<QLabel>(control::kStatusLine)->setText(status);
}

void User_Test_V2Dlg::contextMenuEvent(QContextMenuEvent* event) {
    // This platform has no system menu to extend: the About entry lives in
    // the window's context menu.
    const QString text = LoadString(strings::kAboutMenu);
    // An empty string means no menu is offered at all.
    if (text.isEmpty())
        return;
    QMenu menu(this);
    menu.addAction(text, this, [this] {
        CAboutDlg about(this);
        about.exec();
    });
    // exec blocks at the pointer's screen position; the menu is destroyed on return.
    menu.exec(event->globalPos());
}

}  // namespace testconsole
