/*
 * Builds the gallery window: two outlook bars sharing one pair of image lists, a caption bar, two
 * link labels, four buttons and a read-only log. Each bar reports to OnOutbarNotify through the
 * callback SetUpBar installs. That handler logs the event and, on an item click, copies the item's
 * text and small image onto the caption bar. The image lists and bars are members, so the
 * constructor only fills them; the labels, buttons and log are children deleted with the window.
 */
#include "controls/gallery/gallery_window.h"

#include <QPushButton>

#include "controls/contrast.h"
#include "controls/gallery/sample_icons.h"
#include "controls/window_style.h"
#include "platform/ui/fonts.h"

namespace controls::gallery {

GalleryWindow::GalleryWindow() {
    setWindowTitle(QStringLiteral("controls-gallery"));
    setFont(platform::ui::TemplateFont(QStringLiteral("宋体"), 9));
    setFixedSize(780, 420);

    // Made before anything else, since Log writes to it straight away and the bar callbacks
    // installed below call Log too.
    log_ = new QPlainTextEdit(this);
    log_->setReadOnly(true);
    log_->setGeometry(304, 196, 468, 216);
    Log(QStringLiteral("Notifications from the bars:"));

    // Adding the pictures in this order gives each one the same index in both lists, its place
    // here: 0 run, 1 reconnect, 2 key, through 7 mail, which the image numbers passed to
    // InsertItem below follow.
    for (Picture picture : {Picture::kRun, Picture::kReconnect, Picture::kKey, Picture::kServer,
                            Picture::kLog, Picture::kSettings, Picture::kGlobe, Picture::kMail}) {
        smallImages_.Add(PictureIcon(picture));
        largeImages_.Add(PictureIcon(picture));
    }

    // main finds this bar by that name with findChild when it takes a screenshot.
    bar_.setObjectName("largeBar");
    SetUpBar(bar_, QRect(8, 8, 130, 404), COutBarCtrl::kSelectItemFlag, QString());
    SetUpBar(smallBar_, QRect(146, 8, 150, 404), COutBarCtrl::kSmallIconFlag,
             QStringLiteral("small bar: "));
    const int console = bar_.AddFolder(QStringLiteral("网络版测试工具"), 0);
    bar_.InsertItem(console, 0, QStringLiteral("执行文件"), 0, 0);
    bar_.InsertItem(console, 1, QStringLiteral("重新连接"), 1, 0);
    bar_.InsertItem(console, 2, QStringLiteral("Key devices"), 2, 0);
    bar_.InsertItem(console, 3, QStringLiteral("Device servers"), 3, 0);
    const int tools = bar_.AddFolder(QStringLiteral("Tools"), 1);
    bar_.InsertItem(tools, -1, QStringLiteral("Trace log"), 4, 0);
    bar_.InsertItem(tools, -1, QStringLiteral("Settings"), 5, 0);
    const int links = bar_.AddFolder(QStringLiteral("Links"), 2);
    bar_.InsertItem(links, -1, QStringLiteral("Web site"), 6, 0);
    bar_.InsertItem(links, -1, QStringLiteral("Mail"), 7, 0);
    bar_.SetSelFolder(0);
    bar_.SetKeyboardRename(true);

    // Enough small items to need the scroll buttons.
    const int devices = smallBar_.AddFolder(QStringLiteral("Devices"), 0);
    for (int k = 1; k <= 20; ++k) {
        // Odd k take image 2 and even k image 3, so the items alternate key and server pictures:
        // device 1 gets the key, device 2 the server.
        smallBar_.InsertItem(devices, -1, QStringLiteral("Key device %1").arg(k), k % 2 ? 2 : 3, 0);
    }
    smallBar_.AddFolder(QStringLiteral("Servers"), 1);
    smallBar_.InsertItem(1, -1, QStringLiteral("127.0.0.1:7900"), 3, 0);
    smallBar_.SetSelFolder(0);

    caption_.Create(this, QStringLiteral("TamrexIV 网络版测试工具"), CCaptionBar::kFrameFlag,
                    ws::kVisible | ws::kChild | 0x201, QRect(304, 8, 468, 30), 0xFFFF);
    // White on button shadow, as the bar's labels, and as readable.
    caption_.m_clrText = palette().color(QPalette::Base);
    // WithContrast returns Dark unchanged if it already reaches 4.5:1 against Base; otherwise it
    // bisects Dark's lightness, keeping hue and saturation, just far enough to reach it.
    caption_.m_clrBackground =
        WithContrast(palette().color(QPalette::Dark), caption_.m_clrText, kReadableContrast);
    captionFont_ = font();
    captionFont_.setPixelSize(15);
    captionFont_.setWeight(QFont::DemiBold);
    // A border of 4 and the new font and icon replace the bar's fields; the empty text leaves the
    // title given to Create in place.
    caption_.SetAppearance(4, &captionFont_, QString(), PictureIcon(Picture::kKey));

    auto* about = new QLabel(this);
    about->setGeometry(304, 44, 468, 82);
    about->setWordWrap(true);
    about->setText(QStringLiteral(
        "Click an item to put its name on the caption bar; drag an item off itself and drop "
        "it on another to move it; press a header to open its folder; hold the scroll "
        "buttons or turn the wheel over the small bar. From the keyboard: Tab to a bar, the "
        "arrow keys, Home and End move the focus mark, Enter or Space click, F2 renames "
        "(large bar), Escape cancels. The buttons act on the large bar; the links open with "
        "the desktop's handler."));

    siteLabel_ = new QLabel(QStringLiteral("http://www.example.com/"), this);
    siteLabel_->setGeometry(304, 124, 230, 34);
    siteLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // siteLink_ has no target yet, so Attach takes the label's text as the link target.
    siteLink_.Attach(siteLabel_);
    mailLabel_ = new QLabel(QStringLiteral("support@example.com"), this);
    mailLabel_->setGeometry(542, 124, 230, 34);
    mailLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Set before Attach, so the mailto target is kept and the label goes on showing the bare
    // address.
    mailLink_.SetLinkUrl(QStringLiteral("mailto:support@example.com"));
    mailLink_.Attach(mailLabel_);

    struct Button {
        QString text;
        std::function<void()> action;
    };
    // The rename-item action clamps GetPressedItem at 0, so a negative value renames item 0
    // instead.
    const Button buttons[] = {
        {QStringLiteral("Large icons"), [this] { bar_.OnCommand(COutBarCtrl::kLargeIconCommand); }},
        {QStringLiteral("Small icons"), [this] { bar_.OnCommand(COutBarCtrl::kSmallIconCommand); }},
        {QStringLiteral("Rename folder"), [this] { bar_.StartFolderRename(bar_.GetSelFolder()); }},
        {QStringLiteral("Rename item"),
         [this] { bar_.StartItemRename(std::max(bar_.GetPressedItem(), 0)); }},
    };
    int x = 304;
    QPushButton* lastButton = nullptr;
    for (const Button& b : buttons) {
        auto* button = new QPushButton(b.text, this);
        lastButton = button;
        button->setGeometry(x, 162, 108, 26);
        connect(button, &QPushButton::clicked, this, b.action);
        x += 120;
    }
    // The log last in the tab order: the bars come first.
    setTabOrder(lastButton, log_);
    bar_.setFocus();
}

void GalleryWindow::SetUpBar(COutBarCtrl& bar, const QRect& rect, std::uint32_t flags,
                             const QString& name) {
    // Both bars add item dragging and folder animation to their own flags; the large bar also
    // selects items, the small one uses small icons.
    bar.Create(ws::kVisible | ws::kChild, rect, this, 0xE900,
               flags | COutBarCtrl::kDragItemsFlag | COutBarCtrl::kAnimateFoldersFlag);
    // The lists are declared before the bars in the class, so they are built before and destroyed
    // after the bars that point at them.
    bar.SetImageList(&largeImages_, COutBarCtrl::kLargeImages);
    bar.SetImageList(&smallImages_, COutBarCtrl::kSmallImages);
    // The bar reference and the prefix are bound into the callback so that one handler serves both
    // bars and tells their log lines apart.
    bar.SetOwner([this, &bar, name](int code, const OutBarNotifyParam& param) {
        return OnOutbarNotify(bar, name, code, param);
    });
}

void GalleryWindow::Log(const QString& line) {
    log_->appendPlainText(line);
}

// Returns 1 for the rename and drag codes, whose log lines call the change accepted, and 0 for the
// rest; codes not listed get no log line.
long GalleryWindow::OnOutbarNotify(COutBarCtrl& bar, const QString& name, int code,
                                   const OutBarNotifyParam& param) {
    switch (code) {
        case kNotifyItemClick: {
            Log(name + QStringLiteral("1  item %1 clicked").arg(param.index));
            const OutBarItem* item = bar.GetItem(param.index);
            // A missing item gives a null icon, which by the caption bar's contract leaves its
            // current icon while the text is replaced.
            caption_.SetTextAndIcon(bar.GetItemText(param.index),
                                    item ? smallImages_.GetIcon(item->image) : QIcon());
            return 0;
        }
        case kNotifyItemRenamed:
        case kNotifyFolderRenamed:
            Log(name + QStringLiteral("%1  %2 %3 renamed to \"%4\" (accepted)")
                           .arg(code)
                           .arg(code == kNotifyItemRenamed ? QStringLiteral("item")
                                                           : QStringLiteral("folder"))
                           .arg(param.index)
                           .arg(param.text));
            return 1;
        case kNotifyDragItem:
            Log(name + QStringLiteral("4  item %1 of folder %2 dropped at %3 (accepted)")
                           .arg(param.drop.item)
                           .arg(param.drop.folder)
                           .arg(param.drop.target));
            return 1;
        case kNotifyFolderChange:
            Log(name + QStringLiteral("5  folder %1 opened").arg(param.index));
            return 0;
        default:
            return 0;  // hot-item changes come with every mouse move
    }
}

}  // namespace controls::gallery
