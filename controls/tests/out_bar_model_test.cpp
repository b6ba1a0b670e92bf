// The bar's model, operations, geometry, hit testing and painting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTest>
#include <functional>

#include "controls/contrast.h"
#include "controls/tests/out_bar_fixture.h"

namespace controls::test {
namespace {

// Returns the first row below the rect, one past QRect::bottom(), so rects that touch can be
// compared as equal edges.
int BottomEdge(const QRect& r) {
    return r.y() + r.height();
}

// Each header is 22 pixels high and begins one pixel above the client top. With the top at 0,
// header A covers -1 to 20 and the item area starts at 21. The two closed headers below take 2 *
// 22 = 44 pixels from the bottom. After C is opened, all three headers sit at the top and the area
// runs down to the client bottom.
TEST(OutBarGeometry, ThreeFoldersWithTheFirstOpen) {
    OutBarHost h(0);
    h.AddFolder("A", 2);
    h.AddFolder("B", 0);
    h.AddFolder("C", 0);
    h.bar->SetSelFolder(0);
    const QRect client = h.bar->GetClientRect();
    const QRect area = h.bar->GetInsideRect();
    EXPECT_EQ(area.top(), client.top() + 21);
    EXPECT_EQ(BottomEdge(area), BottomEdge(client) - 44);
    EXPECT_EQ(h.bar->GetFolderRect(0), QRect(client.left(), client.top() - 1, client.width(), 22));
    EXPECT_EQ(BottomEdge(h.bar->GetFolderRect(2)), BottomEdge(client));
    EXPECT_EQ(BottomEdge(h.bar->GetFolderRect(1)), h.bar->GetFolderRect(2).top());
    EXPECT_EQ(h.bar->GetFolderRect(1).top(), BottomEdge(area));

    h.bar->SetSelFolder(2);
    EXPECT_EQ(h.bar->GetFolderRect(2).top(), client.top() + 2 * 22 - 1);
    EXPECT_EQ(BottomEdge(h.bar->GetInsideRect()), BottomEdge(client));
}

// A large block without an icon is its label plus 11 pixels high, and its icon rect is empty. A
// block with an icon adds 8 + 3 + 32, where 32 is the large icon size.
TEST(OutBarGeometry, LargeItemBlocks) {
    OutBarHost h(0);
    const int folder = h.bar->AddFolder("A", 0);
    h.bar->InsertItem(folder, -1, "no icon", -1, 0);
    h.bar->InsertItem(folder, -1, "icon", 0, 0);
    const QRect area = h.bar->GetInsideRect();
    const auto plain = h.bar->GetItemGeometry(0);
    const auto withIcon = h.bar->GetItemGeometry(1);
    ASSERT_GT(plain.label.height(), 0);
    EXPECT_EQ(plain.block.height(), plain.label.height() + 11);
    EXPECT_EQ(plain.icon.size(), QSize(0, 0));
    EXPECT_EQ(withIcon.block.height(), 8 + 3 + withIcon.label.height() + 32);
    // Blocks stack from the item area's top margin with the large spacing.
    EXPECT_EQ(plain.block.top(), area.top() + 5);
    EXPECT_EQ(withIcon.block.top(), plain.block.top() + plain.block.height() + 8);
    // Large items span the area; the icon is centred, the label 3 pixels under it.
    EXPECT_EQ(withIcon.block.width(), area.width());
    EXPECT_EQ(withIcon.icon.center().x(), QRect(area).center().x());
    EXPECT_EQ(withIcon.label.top(), withIcon.icon.top() + 32 + 3);
}

// A small block starts 5 pixels inside the area. Its width is 2 + 16 + 4 plus the label width less
// 2, which equals label + 4 + 16. Its height is the taller of the label and the 16-pixel icon.
// Blocks are 10 pixels apart.
TEST(OutBarGeometry, SmallItemBlocks) {
    OutBarHost h(COutBarCtrl::kSmallIconFlag);
    h.AddFolder("A", 2);
    const QRect area = h.bar->GetInsideRect();
    const auto first = h.bar->GetItemGeometry(0);
    const auto second = h.bar->GetItemGeometry(1);
    const QSize label = QFontMetrics(h.bar->font()).size(Qt::TextSingleLine, "0");
    EXPECT_EQ(first.block, QRect(area.left() + 5, area.top() + 5, label.width() + 4 + 16,
                                 std::max(label.height(), 16)));
    EXPECT_EQ(second.block.top(), first.block.top() + first.block.height() + 10);
    EXPECT_EQ(first.icon.left(), first.block.left() + 2);
    EXPECT_EQ(first.label.left(), first.icon.left() + 16 + 4);
    EXPECT_EQ(first.label.top(), first.block.top());
}

TEST(OutBarModel, InsertItemPositions) {
    struct Case {
        int position;
        int expected;
    };
    // A position past the end (99) or -1 appends, giving index 2 after the two existing items.
    // Positions 0 to 2 insert in place. InsertItem returns the index actually used.
    for (const Case c : {Case{99, 2}, Case{-1, 2}, Case{0, 0}, Case{1, 1}, Case{2, 2}}) {
        OutBarHost h(0);
        h.AddFolder("A", 2);
        EXPECT_EQ(h.bar->InsertItem(0, c.position, "new", 0, 0), c.expected) << c.position;
        EXPECT_EQ(h.bar->GetItemText(c.expected), "new");
        EXPECT_EQ(h.bar->GetItemCount(), 3);
    }
    OutBarHost h(0);
    // With no folder at all there is nowhere to insert, so InsertItem returns -1.
    EXPECT_EQ(h.bar->InsertItem(0, 0, "nowhere", 0, 0), -1);
}

// Item calls act on the selected folder. Valid indices are 0 to count-1. An out-of-range index
// gives empty text, and RemoveItem ignores it.
TEST(OutBarModel, ItemQueriesOnTheSelectedFolder) {
    OutBarHost h(0);
    h.AddFolder("A", 2);
    h.AddFolder("B", 1);
    h.bar->InsertItem(0, -1, QString(), 0, 0);  // no label
    EXPECT_TRUE(h.bar->IsValidItem(2));
    EXPECT_FALSE(h.bar->IsValidItem(3));
    EXPECT_FALSE(h.bar->IsValidItem(-1));
    EXPECT_EQ(h.bar->GetItemText(2), QString());
    EXPECT_EQ(h.bar->GetItemText(7), QString());
    h.bar->RemoveItem(7);
    h.bar->RemoveItem(0);
    EXPECT_EQ(h.Labels(), (std::vector<QString>{"1", ""}));
    // Selecting folder B switches the item count to B's items and notifies kNotifyFolderChange
    // with the new index, 1.
    h.bar->SetSelFolder(1);
    EXPECT_EQ(h.bar->GetItemCount(), 1);
    ASSERT_FALSE(h.Seen().empty());
    EXPECT_EQ(h.Seen().back().code, kNotifyFolderChange);
    EXPECT_EQ(h.Seen().back().param.index, 1);
}

// Removing the selected last folder selects the one before it. Removing a folder before the
// selection shifts the index down so B stays open. Removing the last folder left sets the
// selection to -1.
TEST(OutBarModel, RemoveFolderKeepsASensibleSelection) {
    OutBarHost h(0);
    h.AddFolder("A", 0);
    h.AddFolder("B", 0);
    h.AddFolder("C", 0);
    h.bar->SetSelFolder(2);
    h.bar->RemoveFolder(2);
    EXPECT_EQ(h.bar->GetSelFolder(), 1);
    h.bar->RemoveFolder(0);  // before the selected one: the same folder stays open
    EXPECT_EQ(h.bar->GetSelFolder(), 0);
    EXPECT_EQ(h.bar->GetFolder(0)->caption, "B");
    h.bar->RemoveFolder(0);
    EXPECT_EQ(h.bar->GetSelFolder(), -1);
    EXPECT_EQ(h.bar->GetFolderCount(), 0);
    EXPECT_EQ(h.bar->GetItemCount(), 0);
    h.Paint();  // nothing to draw, nothing to break
}

TEST(OutBarModel, BarTooSmallForItsHeadersStillPaintsAndHitTests) {
    // Three 22-pixel headers need 66 pixels, but the bar is only 30 high. The sweep from y = -2 to
    // 32 also probes points outside the bar. The only requirement is that painting and hit testing
    // complete.
    OutBarHost h(0, QSize(12, 30));
    h.AddFolder("A", 5);
    h.AddFolder("B", 0);
    h.AddFolder("C", 0);
    h.Paint();
    int index = -1;
    for (int y = -2; y < 34; y += 3) {
        h.bar->HitTest(QPoint(5, y), index);
    }
    int first = 0;
    int last = 0;
    h.bar->GetVisibleRange(first, last);
    EXPECT_EQ(first, 0);
    // first 0 with last -1 is an empty range: no item is visible.
    EXPECT_EQ(last, -1);
}

TEST(OutBarModel, SetImageListKinds) {
    OutBarHost h(0);
    h.AddFolder("A", 1);
    CImageList other(QSize(48, 48));
    other.Add(Square(48, Qt::black));
    // SetImageList returns the list it replaces. A kind it does not know (3) returns nullptr and
    // leaves the icons at 32 pixels.
    EXPECT_EQ(h.bar->SetImageList(&other, 3), nullptr);
    EXPECT_EQ(h.bar->GetItemGeometry(0).icon.size(), QSize(32, 32));
    EXPECT_EQ(h.bar->SetImageList(&other, COutBarCtrl::kLargeImages), &h.large);
    EXPECT_EQ(h.bar->GetItemGeometry(0).icon.size(), QSize(48, 48));
    EXPECT_EQ(h.bar->SetImageList(nullptr, COutBarCtrl::kSmallImages), &h.small);
    // A folder's own list wins over the bar's.
    EXPECT_EQ(h.bar->SetFolderImageList(0, &h.large, COutBarCtrl::kLargeImages), nullptr);
    EXPECT_EQ(h.bar->GetItemGeometry(0).icon.size(), QSize(32, 32));
}

TEST(OutBarModel, LayoutCommands) {
    OutBarHost h(0);
    h.AddFolder("A", 1);
    // The large layout is checked by default.
    EXPECT_TRUE(h.bar->IsCommandChecked(COutBarCtrl::kLargeIconCommand));
    EXPECT_TRUE(h.bar->OnCommand(COutBarCtrl::kSmallIconCommand));
    EXPECT_TRUE(h.bar->IsSmallIconView());
    EXPECT_TRUE(h.bar->IsCommandChecked(COutBarCtrl::kSmallIconCommand));
    EXPECT_FALSE(h.bar->IsCommandChecked(COutBarCtrl::kLargeIconCommand));
    EXPECT_EQ(h.bar->GetItemGeometry(0).icon.size(), QSize(16, 16));
    EXPECT_TRUE(h.bar->OnCommand(COutBarCtrl::kLargeIconCommand));
    EXPECT_FALSE(h.bar->IsSmallIconView());
    // OnCommand returns true for the two layout commands and false for an id it does not handle.
    EXPECT_FALSE(h.bar->OnCommand(5019));
}

// Item places are measured once and kept: every change they depend on must
// measure them again. A bar laid out before the change has to agree with one
// laid out only after it.
TEST(OutBarGeometry, FollowsEveryChange) {
    // Each case is applied to a bar that was painted first and to one that never was; reach
    // replaces change only for the fresh bar.
    struct Case {
        const char* name;
        std::function<void(OutBarHost&)> change;
        // How the fresh bar reaches the same state without measuring first,
        // when the change itself measures; else the change.
        std::function<void(OutBarHost&)> reach = nullptr;
    };
    const Case cases[] = {
        {"insert", [](OutBarHost& h) { h.bar->InsertItem(1, 0, "a much longer new label", 1, 0); }},
        {"remove", [](OutBarHost& h) { h.bar->RemoveItem(0); }},
        {"images",
         [](OutBarHost& h) {
             // Static, so the list outlives the lambda call while the bar may still draw from it.
             static CImageList big(QSize(48, 48));
             h.bar->SetImageList(&big, COutBarCtrl::kLargeImages);
         }},
        {"folderImages",
         [](OutBarHost& h) { h.bar->SetFolderImageList(1, &h.small, COutBarCtrl::kLargeImages); }},
        {"font",
         [](OutBarHost& h) {
             QFont font = h.bar->font();
             // Doubling the point size changes every label's measured size.
             font.setPointSize(font.pointSize() * 2);
             h.bar->setFont(font);
         }},
        {"width", [](OutBarHost& h) { h.bar->resize(60, h.bar->height()); }},
        {"smallIcons", [](OutBarHost& h) { h.bar->SetSmallIconView(true); }},
        {"removeFolder", [](OutBarHost& h) { h.bar->RemoveFolder(0); }},
        {"rename",
         [](OutBarHost& h) {
             QApplication::setActiveWindow(&h.host);
             // The rename goes through the real editor. Its reach removes and reinserts item 1
             // with the new text, so the fresh bar gets the label without opening an editor first.
             h.bar->StartItemRename(1);
             QTest::keyClicks(h.bar->GetLabelEdit(), "a label long enough to wrap");
             QTest::keyClick(h.bar->GetLabelEdit(), Qt::Key_Return);
         },
         [](OutBarHost& h) {
             h.bar->RemoveItem(1);
             h.bar->InsertItem(1, 1, "a label long enough to wrap", 0, 0);
         }},
    };
    // Both hosts are built the same way, with B open and holding the long label at index 0, then
    // its three items. Only laidOut is painted before the change, so a layout measured earlier and
    // kept would show up as a mismatch.
    for (const Case& c : cases) {
        OutBarHost laidOut(0);
        OutBarHost fresh(0);
        for (OutBarHost* h : {&laidOut, &fresh}) {
            h->AddFolder("A", 1);
            h->AddFolder("B", 3);
            // Blocks of different heights, and one that wraps by the width.
            h->bar->InsertItem(1, 0, "a label long enough to wrap over lines", -1, 0);
            h->bar->SetAnimationDelay(-1);
            h->bar->SetSelFolder(1);
        }
        laidOut.Paint();
        c.change(laidOut);
        (c.reach ? c.reach : c.change)(fresh);
        ASSERT_EQ(laidOut.bar->GetItemCount(), fresh.bar->GetItemCount()) << c.name;
        for (int k = 0; k < fresh.bar->GetItemCount(); ++k) {
            const auto expected = fresh.bar->GetItemGeometry(k);
            const auto actual = laidOut.bar->GetItemGeometry(k);
            EXPECT_EQ(actual.block, expected.block) << c.name << " item " << k;
            EXPECT_EQ(actual.icon, expected.icon) << c.name << " item " << k;
            EXPECT_EQ(actual.label, expected.label) << c.name << " item " << k;
        }
    }
}

// Hit testing against headers, large and small items, and the scroll buttons in a 200-pixel bar.
TEST(OutBarHitTest, HeadersItemsAndScrollButtons) {
    OutBarHost h(0, QSize(120, 200));
    h.AddFolder("A", 6);
    h.AddFolder("B", 0);
    h.Paint();
    int index = -1;
    EXPECT_EQ(h.bar->HitTest(h.bar->GetFolderRect(1).center(), index), COutBarCtrl::kHitFolder);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(h.bar->HitTest(h.IconCenter(1), index), COutBarCtrl::kHitItem);
    EXPECT_EQ(index, 1);
    const auto g = h.bar->GetItemGeometry(0);
    EXPECT_EQ(h.bar->HitTest(g.label.center(), index), COutBarCtrl::kHitItem);
    // Large layout: beside the icon, inside the block, is not the item.
    EXPECT_EQ(h.bar->HitTest(QPoint(g.block.left() + 2, g.icon.center().y()), index),
              COutBarCtrl::kHitNothing);
    EXPECT_EQ(index, -1);
    // Six large items do not fit: only the down button shows.
    EXPECT_FALSE(h.bar->IsUpScrollVisible());
    ASSERT_TRUE(h.bar->IsDownScrollVisible());
    EXPECT_EQ(h.bar->HitTest(h.bar->GetDownScrollRect().center(), index),
              COutBarCtrl::kHitDownScroll);
    const QRect area = h.bar->GetInsideRect();
    // The down button sits 5 pixels inside the right and bottom edges of the item area.
    EXPECT_EQ(h.bar->GetDownScrollRect().right(), area.right() - 5);
    EXPECT_EQ(BottomEdge(h.bar->GetDownScrollRect()), BottomEdge(area) - 5);

    h.bar->OnCommand(COutBarCtrl::kSmallIconCommand);
    const auto s = h.bar->GetItemGeometry(2);
    // In the small layout the whole block counts, down to its bottom-right pixel.
    EXPECT_EQ(h.bar->HitTest(QPoint(s.block.right(), s.block.bottom()), index),
              COutBarCtrl::kHitItem);
    EXPECT_EQ(index, 2);
}

// The empty area below the single item shows QPalette::Dark, and the header face shows Button. A
// palette change shows on the next paint.
TEST(OutBarPaint, ColoursComeFromThePaletteAndFollowItsChanges) {
    OutBarHost h(0);
    h.AddFolder("A", 1);
    h.AddFolder("B", 0);
    const QRect area = h.bar->GetInsideRect();
    const QPoint empty(area.left() + 2, area.bottom() - 2);
    const QPoint face(h.bar->GetFolderRect(1).left() + 3, h.bar->GetFolderRect(1).top() + 4);
    // White labels read well on this shadow: it shows as it is.
    QPalette pal = h.bar->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Dark, QColor(0x40, 0x40, 0x40));
    h.bar->setPalette(pal);
    QImage image = h.Paint();
    EXPECT_EQ(image.pixelColor(empty), QColor(0x40, 0x40, 0x40));
    EXPECT_EQ(image.pixel(face), h.bar->palette().color(QPalette::Button).rgb());
    // The header's top line in button shadow, the icon where the layout puts it.
    const QRect header = h.bar->GetFolderRect(1);
    EXPECT_EQ(image.pixel(header.left() + 3, header.top()),
              h.bar->palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(image.pixelColor(h.IconCenter(0)), QColor(Qt::red));

    pal.setColor(QPalette::Dark, QColor(10, 20, 30));
    h.bar->setPalette(pal);
    image = h.Paint();
    EXPECT_EQ(image.pixelColor(empty), QColor(10, 20, 30));
}

// The label colour and the background as painted, the label's taken as its
// pixel farthest from the background.
struct PaintedLabel {
    QColor text;
    QColor background;
};

// Samples the background near the area's bottom-left corner and scans every pixel of the label
// rect. It keeps the pixel with the highest contrast ratio against that background. Because text
// starts as the background, at a ratio of 1, a label with no differing pixel reports the
// background colour.
PaintedLabel PaintLabel(OutBarHost& h, int item) {
    const QImage image = h.Paint();
    const QRect area = h.bar->GetInsideRect();
    const QColor background = image.pixelColor(area.left() + 2, area.bottom() - 2);
    QColor text = background;
    const QRect label = h.bar->GetItemGeometry(item).label;
    for (int y = label.top(); y <= label.bottom(); ++y) {
        for (int x = label.left(); x <= label.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (ContrastRatio(c, background) > ContrastRatio(text, background)) {
                text = c;
            }
        }
    }
    return {text, background};
}

// The label is always drawn in Base. Only the Dark background may move, and by just enough to
// reach kReadableContrast: its ratio stays below the threshold plus 0.2, and its hue stays within
// 12 degrees of the asked-for shadow.
TEST(OutBarPaint, LabelsReachTheReadableContrastUnderAnyPalette) {
    struct Case {
        const char* name;
        QColor base;  // the label colour
        QColor dark;  // the background the palette asks for
    };
    const QPalette standard = QApplication::palette();
    for (const Case c :
         {Case{"standard", standard.color(QPalette::Base), standard.color(QPalette::Dark)},
          Case{"darkTheme", QColor(0x2a, 0x2a, 0x2e), QColor(0x1e, 0x1e, 0x22)},
          Case{"midGrey", QColor(0x80, 0x80, 0x80), QColor(0x77, 0x7a, 0x80)},
          Case{"tinted", QColor(0xff, 0xff, 0xf0), QColor(0x66, 0x99, 0xcc)}}) {
        OutBarHost h(0);
        h.bar->AddFolder("A", 0);
        h.bar->InsertItem(0, -1, "WWWW IIII", -1, 0);
        QPalette pal = h.bar->palette();
        pal.setColor(QPalette::Base, c.base);
        pal.setColor(QPalette::Dark, c.dark);
        h.bar->setPalette(pal);
        const PaintedLabel painted = PaintLabel(h, 0);
        EXPECT_EQ(painted.text, c.base) << c.name << ": the label keeps the window colour";
        EXPECT_GE(ContrastRatio(painted.text, painted.background), kReadableContrast) << c.name;
        // The background stays in the shadow's hue, changed no more than needed.
        EXPECT_NEAR(painted.background.hslHue(), c.dark.hslHue(), 12) << c.name;
        EXPECT_LT(ContrastRatio(painted.text, painted.background), kReadableContrast + 0.2)
            << c.name;
    }
}

// One-pixel checks in two colours: any scaling blends them.
QImage Checks(int side, QColor a, QColor b) {
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            image.setPixelColor(x, y, (x + y) % 2 ? a : b);
        }
    }
    return image;
}

// Runs as it is and once more under QT_SCALE_FACTOR=2 (see CMakeLists.txt).
TEST(OutBarPaint, IconsAreCrispAtTheScreensPixelRatio) {
    // The icon carries a 32-pixel black-and-white pixmap and a 64-pixel red-and-blue one. The
    // painted image is in device pixels, so the logical icon rect is scaled by ratio. At ratio 2,
    // a 32×32 icon covers 64×64 device pixels and must equal the 64-pixel pixmap exactly.
    OutBarHost h(0);
    const qreal ratio = h.bar->devicePixelRatioF();
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == "2") {
        ASSERT_EQ(ratio, 2.0);
    }
    ASSERT_TRUE(ratio == 1.0 || ratio == 2.0) << ratio;
    const QImage oneX = Checks(32, Qt::black, Qt::white);
    const QImage twoX = Checks(64, Qt::red, Qt::blue);
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(oneX));
    icon.addPixmap(QPixmap::fromImage(twoX));
    CImageList list(QSize(32, 32));
    list.Add(icon);
    h.bar->SetImageList(&list, COutBarCtrl::kLargeImages);
    h.bar->AddFolder("A", 0);
    h.bar->InsertItem(0, -1, "Checks", 0, 0);
    const QRect logical = h.bar->GetItemGeometry(0).icon;
    const QRect device(logical.topLeft() * ratio, logical.size() * ratio);
    const QImage shown = h.Paint().copy(device).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, ratio == 2.0 ? twoX : oneX);
}

TEST(Contrast, WcagRatios) {
    struct Case {
        QColor a;
        QColor b;
        double ratio;
    };
    for (const Case c :
         {Case{Qt::white, Qt::black, 21.0}, Case{Qt::black, Qt::white, 21.0},
          Case{Qt::white, Qt::white, 1.0}, Case{Qt::white, QColor(0x76, 0x76, 0x76), 4.54},
          Case{Qt::white, QColor(0x9f, 0x9f, 0x9f), 2.6},
          Case{QColor(0, 0, 238), Qt::white, 9.4}}) {
        // Under WCAG, the ratio is the lighter relative luminance plus 0.05 divided by the darker
        // plus 0.05, so the order of the colours does not matter. Equal colours give 1, and white
        // against black gives 21.
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.05)
            << c.a.name().toStdString() << " " << c.b.name().toStdString();
    }
}

// Before hovering, the header's last row is Dark and the row above it is Button. A mouse move with
// no button pressed makes the header hot, which turns these rows Shadow and Dark.
TEST(OutBarPaint, HotHeaderDarkensItsLowerEdges) {
    OutBarHost h(0);
    h.AddFolder("A", 1);
    h.AddFolder("B", 0);
    const QRect header = h.bar->GetFolderRect(1);
    const QPoint outer(header.center().x(), header.bottom());
    const QPoint inner(header.center().x(), header.bottom() - 1);
    QImage image = h.Paint();
    EXPECT_EQ(image.pixel(outer), h.bar->palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(image.pixel(inner), h.bar->palette().color(QPalette::Button).rgb());
    QMouseEvent move(QEvent::MouseMove, header.center(), h.bar->mapToGlobal(header.center()),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(h.bar, &move);
    image = h.Paint();
    EXPECT_EQ(image.pixel(outer), h.bar->palette().color(QPalette::Shadow).rgb());
    EXPECT_EQ(image.pixel(inner), h.bar->palette().color(QPalette::Dark).rgb());
}

TEST(OutBarPaint, SelectedItemKeepsItsFrame) {
    OutBarHost h(COutBarCtrl::kSelectItemFlag);
    h.AddFolder("A", 2);
    // One pixel up and left of the 32-pixel icon is the frame's top-left corner.
    const QPoint frame = h.bar->GetItemGeometry(1).icon.topLeft() - QPoint(1, 1);
    const QColor before = h.Paint().pixelColor(frame);
    QTest::mouseClick(h.bar, Qt::LeftButton, {}, h.IconCenter(1));
    EXPECT_EQ(h.bar->GetPressedItem(), 1);
    const QImage image = h.Paint();
    // Sunken: the dark edge at the top left, plain to see on the item background.
    EXPECT_GE(ContrastRatio(image.pixelColor(frame), before), kVisibleEdgeContrast);
    // The frame corner plus (33, 33) is the icon's top-left plus (32, 32), which is the frame's
    // bottom-right corner. That corner stays in the Button colour.
    EXPECT_EQ(image.pixel(frame + QPoint(33, 33)), h.bar->palette().color(QPalette::Button).rgb());
}

}  // namespace
}  // namespace controls::test
