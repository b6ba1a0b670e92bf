/*
 * Draws a caption strip: a face-coloured rectangle with an optional 3-D frame, an inner area in
 * the background colour inset by the border width, left-aligned elided text and an icon at the
 * right edge. SetAppearance changes any of border, font, text or icon and schedules a full
 * repaint. SetTextAndIcon repaints only the inside at once, passing what changed to paintEvent
 * through the partial_ flags, which paintEvent reads and clears. The frame colours come from the
 * palette and are reloaded when it changes.
 */
#include "controls/caption_bar.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include "controls/draw3d.h"
#include "controls/window_style.h"

namespace controls {

CCaptionBar::CCaptionBar(QWidget* parent) : QWidget(parent) {
    LoadSystemColors();
    m_clrBackground = palette().color(QPalette::Button);
    m_clrText = palette().color(QPalette::WindowText);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    iconWidth_ = iconSize;
    iconHeight_ = iconSize;
    // Every pixel is drawn here; SetTextAndIcon relies on the frame staying.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CCaptionBar::LoadSystemColors() {
    const QPalette& pal = palette();
    m_clrHighlight = pal.color(QPalette::Light);
    m_clrShadow = pal.color(QPalette::Dark);
    m_clrFace = pal.color(QPalette::Button);
}

// A null parent leaves the widget unchanged; flags holding kFrameFlag replace styleFlags_
// outright, while any other flags are OR-ed into exStyle_.
bool CCaptionBar::Create(QWidget* parent, const QString& text, std::uint32_t flags,
                         std::uint32_t style, const QRect& rect, int id) {
    if (parent == nullptr) {
        return false;
    }
    setParent(parent);
    setGeometry(rect);
    id_ = id;
    defaultFont_ = QApplication::font();
    setFont(defaultFont_);
    if (flags & kFrameFlag) {
        styleFlags_ = flags;
    } else {
        exStyle_ |= flags;
    }
    text_ = text;
    setVisible((style & ws::kVisible) != 0);
    return true;
}

void CCaptionBar::SetAppearance(int borderWidth, const QFont* font, const QString& text,
                                const QIcon& icon) {
    // Zero, a null font, a null string or a null icon each mean keep the current value.
    if (borderWidth != 0) {
        border_ = borderWidth;
    }
    if (font != nullptr) {
        font_ = *font;
    }
    if (!text.isNull()) {
        text_ = text;
    }
    if (!icon.isNull()) {
        icon_ = icon;
    }
    update();
}

void CCaptionBar::SetTextAndIcon(const QString& text, const QIcon& icon) {
    if (!text.isNull()) {
        text_ = text;
    }
    if (!icon.isNull()) {
        icon_ = icon;
    }
    // A hidden bar is not painted now; its next paint draws everything with the new text and icon.
    if (!isVisible()) {
        return;
    }
    // Only the inside is redrawn now; the frame of the last paint stays.
    partial_ = true;
    partialText_ = !text.isNull();
    partialIcon_ = !icon.isNull();
    // repaint paints synchronously, so partial_ is still set when paintEvent runs and is cleared
    // right after.
    repaint(rect().adjusted(1, 1, -1, -1));
    partial_ = false;
}

void CCaptionBar::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect r = rect();
    // A repaint still pending when SetTextAndIcon paints at once joins this
    // paint; when it reaches the frame, the whole bar is drawn.
    if (partial_ && r.adjusted(1, 1, -1, -1).contains(event->rect())) {
        RefillInside(p, r);
        if (partialText_) {
            DrawText(p, r);
        }
        if (partialIcon_) {
            DrawIcon(p, r);
        }
        partial_ = false;
        return;
    }
    DrawBackground(p, r);
    DrawText(p, r);
    DrawIcon(p, r);
}

void CCaptionBar::RefillInside(QPainter& p, QRect rect) {
    rect.adjust(1, 1, -1, -1);
    p.fillRect(rect, m_clrFace);
    // The 1-pixel inset plus border_ - 1 more matches DrawBackground's inset: with border 3, the
    // background starts 3 pixels in.
    if (border_ != 0) {
        const int more = border_ - 1;
        p.fillRect(rect.adjusted(more, more, -more, -more), m_clrBackground);
    }
}

void CCaptionBar::DrawBackground(QPainter& p, QRect rect) {
    p.fillRect(rect, m_clrFace);
    if (styleFlags_ & kFrameFlag) {
        Draw3dRect(p, rect, m_clrHighlight, m_clrShadow);
    }
    if (border_ != 0) {
        const int w = border_;
        p.fillRect(rect.adjusted(w, w, -w, -w), m_clrBackground);
    }
}

void CCaptionBar::DrawText(QPainter& p, QRect rect) {
    if (text_.isEmpty()) {
        return;
    }
    // font_ is used when it holds a value; otherwise the application font captured in Create is
    // used.
    const QFont& font = font_ ? *font_ : defaultFont_;
    const QFontMetrics fm(font);
    const int textHeight = fm.height();
    const int left = rect.left() + kTextIndent;
    // The text stops before the icon and border: with width 200, icon 16 and border 2, it ends 182
    // pixels from the left.
    const int right = rect.left() + rect.width() - iconWidth_ - border_;
    const int top = (rect.height() - textHeight) / 2;
    // When the bar is too narrow for any text, nothing is drawn.
    if (right <= left) {
        return;
    }
    const QRect textRect(left, top, right - left, textHeight);
    p.setFont(font);
    p.setPen(m_clrText);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fm.elidedText(text_, Qt::ElideRight, textRect.width()));
}

void CCaptionBar::DrawIcon(QPainter& p, QRect rect) {
    if (icon_.isNull()) {
        return;
    }
    // With width 200, border 2 and icon 16, the icon starts at x = 180 and is centred vertically.
    const QRect iconRect(rect.left() + rect.width() - border_ - iconWidth_ - 2,
                         (rect.height() - iconHeight_) / 2, iconWidth_, iconHeight_);
    icon_.paint(&p, iconRect);
}

void CCaptionBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        // Only the highlight, shadow and face colours are reloaded; the background and text
        // colours keep their constructor values.
        LoadSystemColors();
        update();
    }
    QWidget::changeEvent(event);
}

}  // namespace controls
