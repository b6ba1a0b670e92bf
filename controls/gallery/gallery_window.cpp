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

    m_log = new QPlainTextEdit(this);
    m_log->setReadOnly(true);
    m_log->setGeometry(304, 196, 468, 216);
    Log(QStringLiteral("Notifications from the bars:"));

    for (Picture picture : {Picture::Run, Picture::Reconnect, Picture::Key, Picture::Server,
                            Picture::Log, Picture::Settings, Picture::Globe, Picture::Mail}) {
        m_smallImages.Add(PictureIcon(picture));
        m_largeImages.Add(PictureIcon(picture));
    }

    SetUpBar(m_bar, QRect(8, 8, 130, 404), COutBarCtrl::fSelectItem, QString());
    SetUpBar(m_smallBar, QRect(146, 8, 150, 404), COutBarCtrl::fSmallIcon,
             QStringLiteral("small bar: "));
    const int console = m_bar.AddFolder(QStringLiteral("网络版测试工具"), 0);
    m_bar.InsertItem(console, 0, QStringLiteral("执行文件"), 0, 0);
    m_bar.InsertItem(console, 1, QStringLiteral("重新连接"), 1, 0);
    m_bar.InsertItem(console, 2, QStringLiteral("Key devices"), 2, 0);
    m_bar.InsertItem(console, 3, QStringLiteral("Device servers"), 3, 0);
    const int tools = m_bar.AddFolder(QStringLiteral("Tools"), 1);
    m_bar.InsertItem(tools, -1, QStringLiteral("Trace log"), 4, 0);
    m_bar.InsertItem(tools, -1, QStringLiteral("Settings"), 5, 0);
    const int links = m_bar.AddFolder(QStringLiteral("Links"), 2);
    m_bar.InsertItem(links, -1, QStringLiteral("Web site"), 6, 0);
    m_bar.InsertItem(links, -1, QStringLiteral("Mail"), 7, 0);
    m_bar.SetSelFolder(0);
    m_bar.SetKeyboardRename(true);

    // Enough small items to need the scroll buttons.
    const int devices = m_smallBar.AddFolder(QStringLiteral("Devices"), 0);
    for (int k = 1; k <= 20; ++k) {
        m_smallBar.InsertItem(devices, -1, QStringLiteral("Key device %1").arg(k), k % 2 ? 2 : 3,
                              0);
    }
    m_smallBar.AddFolder(QStringLiteral("Servers"), 1);
    m_smallBar.InsertItem(1, -1, QStringLiteral("127.0.0.1:7900"), 3, 0);
    m_smallBar.SetSelFolder(0);

    m_caption.Create(this, QStringLiteral("TamrexIV 网络版测试工具"), CCaptionBar::kFrameFlag,
                     ws::kVisible | ws::kChild | 0x201, QRect(304, 8, 468, 30), 0xFFFF);
    // White on button shadow, as the bar's labels, and as readable.
    m_caption.m_clrText = palette().color(QPalette::Base);
    m_caption.m_clrBackground =
        WithContrast(palette().color(QPalette::Dark), m_caption.m_clrText, kReadableContrast);
    m_captionFont = font();
    m_captionFont.setPixelSize(15);
    m_captionFont.setWeight(QFont::DemiBold);
    m_caption.SetAppearance(4, &m_captionFont, QString(), PictureIcon(Picture::Key));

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

    m_siteLabel = new QLabel(QStringLiteral("http://www.example.com/"), this);
    m_siteLabel->setGeometry(304, 124, 230, 34);
    m_siteLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_siteLink.Attach(m_siteLabel);
    m_mailLabel = new QLabel(QStringLiteral("support@example.com"), this);
    m_mailLabel->setGeometry(542, 124, 230, 34);
    m_mailLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_mailLink.SetLinkUrl(QStringLiteral("mailto:support@example.com"));
    m_mailLink.Attach(m_mailLabel);

    struct Button {
        QString text;
        std::function<void()> action;
    };
    const Button buttons[] = {
        {QStringLiteral("Large icons"), [this] { m_bar.OnCommand(COutBarCtrl::ID_LARGEICON); }},
        {QStringLiteral("Small icons"), [this] { m_bar.OnCommand(COutBarCtrl::ID_SMALLICON); }},
        {QStringLiteral("Rename folder"),
         [this] { m_bar.StartFolderRename(m_bar.GetSelFolder()); }},
        {QStringLiteral("Rename item"),
         [this] { m_bar.StartItemRename(std::max(m_bar.GetPressedItem(), 0)); }},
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
    setTabOrder(lastButton, m_log);
    m_bar.setFocus();
}

void GalleryWindow::SetUpBar(COutBarCtrl& bar, const QRect& rect, std::uint32_t flags,
                             const QString& name) {
    bar.Create(ws::kVisible | ws::kChild, rect, this, 0xE900,
               flags | COutBarCtrl::fDragItems | COutBarCtrl::fAnimateFolders);
    bar.SetImageList(&m_largeImages, COutBarCtrl::kLargeImages);
    bar.SetImageList(&m_smallImages, COutBarCtrl::kSmallImages);
    bar.SetOwner([this, &bar, name](int code, const OutBarNotifyParam& param) {
        return OnOutbarNotify(bar, name, code, param);
    });
}

void GalleryWindow::Log(const QString& line) {
    m_log->appendPlainText(line);
}

long GalleryWindow::OnOutbarNotify(COutBarCtrl& bar, const QString& name, int code,
                                   const OutBarNotifyParam& param) {
    switch (code) {
        case OBN_ITEMCLICK: {
            Log(name + QStringLiteral("1  item %1 clicked").arg(param.index));
            const OutBarItem* item = bar.GetItem(param.index);
            m_caption.SetTextAndIcon(bar.GetItemText(param.index),
                                     item ? m_smallImages.GetIcon(item->image) : QIcon());
            return 0;
        }
        case OBN_ITEMRENAMED:
        case OBN_FOLDERRENAMED:
            Log(name + QStringLiteral("%1  %2 %3 renamed to \"%4\" (accepted)")
                           .arg(code)
                           .arg(code == OBN_ITEMRENAMED ? QStringLiteral("item")
                                                        : QStringLiteral("folder"))
                           .arg(param.index)
                           .arg(param.text));
            return 1;
        case OBN_DRAGITEM:
            Log(name + QStringLiteral("4  item %1 of folder %2 dropped at %3 (accepted)")
                           .arg(param.drop.item)
                           .arg(param.drop.folder)
                           .arg(param.drop.target));
            return 1;
        case OBN_FOLDERCHANGE:
            Log(name + QStringLiteral("5  folder %1 opened").arg(param.index));
            return 0;
        default:
            return 0;  // hot-item changes come with every mouse move
    }
}

}  // namespace controls::gallery
