/*
 * Tests that CCaptionBar draws its frame band, inner background, title and icon where expected,
 * and that its appearance setters keep what they are not given. CaptionHost places a 300 by 30 bar
 * in a 320 by 60 host and gives each role its own distinct colour, so a single pixel shows which
 * part was painted there. Paint renders the widget afresh. OnScreen instead reads back the window,
 * so the redraw tests can see what a partial update leaves behind until the next full paint.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include "controls/caption_bar.h"
#include "controls/window_style.h"

namespace controls::test {
namespace {

const QColor kHighlight(250, 0, 0);
const QColor kShadow(0, 0, 250);
const QColor kFace(0, 200, 0);
const QColor kInner(255, 255, 255);
const QColor kText(0, 0, 0);

struct CaptionHost {
    // The colours are written straight into the bar's members after Create and before
    // SetAppearance, so every test starts from these known values.
    explicit CaptionHost(std::uint32_t flags, int border, const QString& text = QString()) {
        host.resize(320, 60);
        bar.Create(&host, text, flags, ws::kVisible | ws::kChild, QRect(0, 0, 300, 30), 0xFFFF);
        bar.m_clrHighlight = kHighlight;
        bar.m_clrShadow = kShadow;
        bar.m_clrFace = kFace;
        bar.m_clrBackground = kInner;
        bar.m_clrText = kText;
        bar.SetAppearance(border, nullptr);
        host.show();
    }
    // grab() renders the whole widget now, so it always shows a complete paint, never a pending or
    // partial one.
    QImage Paint() { return bar.grab().toImage(); }

    QWidget host;
    CCaptionBar bar;
};

// True when some pixel in columns [from, to), inside the border band of 4,
// differs from `background`.
bool InkIn(const QImage& image, int from, int to, QColor background) {
    // Rows 4 to height-5 only, so the 4-pixel frame band is never counted; on the 30-pixel bar
    // that is rows 4 to 25.
    for (int x = from; x < to; ++x) {
        for (int y = 4; y < image.height() - 4; ++y) {
            if (image.pixelColor(x, y) != background) {
                return true;
            }
        }
    }
    return false;
}

// With border 4, the outer ring is highlight on the top and left and shadow on the right and
// bottom, rings 1 to 3 are face, and the inner background starts at 4; on the right that gives
// inner at x 295 and face from 296 (300-4).
TEST(CaptionBar, FrameBandAndInnerBackground) {
    CaptionHost h(CCaptionBar::kFrameFlag, 4);
    const QImage image = h.Paint();
    EXPECT_EQ(image.pixelColor(0, 0), kHighlight);
    EXPECT_EQ(image.pixelColor(0, 15), kHighlight);
    EXPECT_EQ(image.pixelColor(150, 0), kHighlight);
    EXPECT_EQ(image.pixelColor(299, 15), kShadow);
    EXPECT_EQ(image.pixelColor(150, 29), kShadow);
    for (int x : {1, 2, 3}) {
        EXPECT_EQ(image.pixelColor(x, 15), kFace) << x;
        EXPECT_EQ(image.pixelColor(150, x), kFace) << x;
    }
    EXPECT_EQ(image.pixelColor(4, 15), kInner);
    EXPECT_EQ(image.pixelColor(150, 4), kInner);
    EXPECT_EQ(image.pixelColor(295, 25), kInner);
    EXPECT_EQ(image.pixelColor(296, 25), kFace);
}

// 0x200 has bit zero clear, so the whole word is taken as the extended style, the style flags stay
// 0 and no frame is drawn: every sampled point is face.
TEST(CaptionBar, FlagWordWithoutBitZeroIsExtendedStyleAndNoFrame) {
    CaptionHost h(0x200, 0);
    EXPECT_EQ(h.bar.GetStyleFlags(), 0u);
    EXPECT_EQ(h.bar.GetExStyle(), 0x200u);
    const QImage image = h.Paint();
    for (QPoint p : {QPoint(0, 0), QPoint(299, 29), QPoint(150, 15), QPoint(4, 4)}) {
        EXPECT_EQ(image.pixelColor(p), kFace) << p.x() << "," << p.y();
    }
}

TEST(CaptionBar, LongTitleEndsBeforeTheIconArea) {
    // 200 wide characters are far wider than the bar, so the title must be cut. With a 16-pixel
    // icon size the text limit is 300-16-4 = 280.
    const QString title(200, QLatin1Char('W'));
    CaptionHost h(CCaptionBar::kFrameFlag, 4, title);
    const int iconWidth = h.bar.style()->pixelMetric(QStyle::PM_SmallIconSize);
    const QImage image = h.Paint();
    const int textRight = 300 - iconWidth - 4;
    EXPECT_FALSE(InkIn(image, 5, 10, kInner)) << "the title starts 10 pixels in";
    EXPECT_TRUE(InkIn(image, 10, 20, kInner));
    EXPECT_TRUE(InkIn(image, textRight - 30, textRight, kInner));
    EXPECT_FALSE(InkIn(image, textRight, 296, kInner)) << "no text in the icon area";

    // The icon goes 2 pixels left of the border band, vertically centred.
    QPixmap red(iconWidth, iconWidth);
    red.fill(Qt::red);
    // A border of 0 and an empty title leave both as they were (checked in the next test), so only
    // the icon changes here.
    h.bar.SetAppearance(0, nullptr, QString(), QIcon(red));
    const QImage withIcon = h.Paint();
    // For a 16-pixel icon: 300-4-16-2 = 278, so the icon covers columns 278 to 293 and rows
    // (30-16)/2 = 7 to 22; column 294 is inner background again.
    const int iconLeft = 300 - 4 - iconWidth - 2;
    EXPECT_EQ(withIcon.pixelColor(iconLeft, 15), QColor(Qt::red));
    EXPECT_EQ(withIcon.pixelColor(iconLeft + iconWidth - 1, (30 - iconWidth) / 2), QColor(Qt::red));
    EXPECT_EQ(withIcon.pixelColor(iconLeft + iconWidth, 15), kInner);
}

TEST(CaptionBar, AppearanceKeepsWhatIsNotGiven) {
    CaptionHost h(CCaptionBar::kFrameFlag, 4, "Title");
    h.bar.SetAppearance(0, nullptr);
    EXPECT_EQ(h.bar.GetBorderWidth(), 4);
    EXPECT_EQ(h.bar.GetText(), "Title");
    h.bar.SetTextAndIcon(QString(), QIcon());
    EXPECT_EQ(h.bar.GetText(), "Title");
    h.bar.SetTextAndIcon("Page", QIcon());
    EXPECT_EQ(h.bar.GetText(), "Page");
    // Border width 0: the inner background never shows.
    CaptionHost flat(CCaptionBar::kFrameFlag, 0);
    EXPECT_EQ(flat.Paint().pixelColor(150, 15), kFace);
}

// What the window shows now, partial redraws included.
QImage OnScreen(QWidget& host, const QWidget& bar) {
    // The crop uses the bar's geometry in host coordinates, which match the window because the bar
    // is a direct child of the host.
    return host.screen()->grabWindow(host.winId()).toImage().copy(bar.geometry());
}

// SetTextAndIcon redraws only the part it is given. A new title with a null icon blanks the icon
// area but leaves the frame, and an icon alone blanks the text; only a full repaint brings both
// back.
TEST(CaptionBar, TextAndIconRedrawOnlyWhatIsGiven) {
    CaptionHost h(CCaptionBar::kFrameFlag, 4, "Title");
    QPixmap red(16, 16);
    red.fill(Qt::red);
    h.bar.SetAppearance(0, nullptr, QString(), QIcon(red));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.host));
    h.bar.repaint();
    const int iconWidth = h.bar.style()->pixelMetric(QStyle::PM_SmallIconSize);
    const QPoint icon(300 - 4 - iconWidth - 2 + iconWidth / 2, 15);
    ASSERT_EQ(OnScreen(h.host, h.bar).pixelColor(icon), QColor(Qt::red));

    h.bar.SetTextAndIcon("Another title", QIcon());
    QImage shown = OnScreen(h.host, h.bar);
    EXPECT_EQ(shown.pixelColor(icon), kInner) << "the icon is gone until the next paint";
    EXPECT_EQ(shown.pixelColor(0, 0), kHighlight) << "the frame stays";

    h.bar.SetTextAndIcon(QString(), QIcon(red));
    shown = OnScreen(h.host, h.bar);
    EXPECT_EQ(shown.pixelColor(icon), QColor(Qt::red));
    EXPECT_FALSE(InkIn(shown, 10, 100, kInner)) << "the text is gone until the next paint";

    h.bar.repaint();
    EXPECT_TRUE(InkIn(OnScreen(h.host, h.bar), 10, 100, kInner));
}

// A full repaint requested by SetAppearance must survive a SetTextAndIcon that follows before
// events are processed; otherwise the partial redraw would leave the old frame colour on screen.
TEST(CaptionBar, TextAndIconKeepAPendingFullRepaint) {
    CaptionHost h(CCaptionBar::kFrameFlag, 4, "Title");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.host));
    h.bar.repaint();
    ASSERT_EQ(OnScreen(h.host, h.bar).pixelColor(0, 0), kHighlight);
    // A new frame colour and the full repaint it asks for, then at once a new title.
    const QColor newHighlight(255, 200, 0);
    h.bar.m_clrHighlight = newHighlight;
    h.bar.SetAppearance(0, nullptr);
    h.bar.SetTextAndIcon("Page", QIcon());
    QCoreApplication::processEvents();
    const QImage shown = OnScreen(h.host, h.bar);
    EXPECT_EQ(shown.pixelColor(0, 0), newHighlight);
    EXPECT_EQ(shown.pixelColor(150, 0), newHighlight);
    EXPECT_TRUE(InkIn(shown, 10, 100, kInner));
}

// A palette change re-reads the face from the Button role but keeps the background and text
// colours that the fixture set.
TEST(CaptionBar, SystemColourChangeRereadsTheFrameColours) {
    CaptionHost h(CCaptionBar::kFrameFlag, 4);
    QPalette pal = h.bar.palette();
    pal.setColor(QPalette::Button, QColor(1, 2, 3));
    h.bar.setPalette(pal);
    EXPECT_EQ(h.bar.m_clrFace, QColor(1, 2, 3));
    EXPECT_EQ(h.bar.m_clrBackground, kInner);
    EXPECT_EQ(h.bar.m_clrText, kText);
}

}  // namespace
}  // namespace controls::test
