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
    m_nIconWidth = iconSize;
    m_nIconHeight = iconSize;
    // Every pixel is drawn here; SetTextAndIcon relies on the frame staying.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CCaptionBar::LoadSystemColors() {
    const QPalette& pal = palette();
    m_clrHighlight = pal.color(QPalette::Light);
    m_clrShadow = pal.color(QPalette::Dark);
    m_clrFace = pal.color(QPalette::Button);
}

bool CCaptionBar::Create(QWidget* parent, const QString& text, std::uint32_t flags,
                         std::uint32_t style, const QRect& rect, int id) {
    if (parent == nullptr) {
        return false;
    }
    setParent(parent);
    setGeometry(rect);
    m_nId = id;
    m_defaultFont = QApplication::font();
    setFont(m_defaultFont);
    if (flags & kFrameFlag) {
        m_nStyleFlags = flags;
    } else {
        m_dwExStyle |= flags;
    }
    m_strText = text;
    setVisible((style & ws::kVisible) != 0);
    return true;
}

void CCaptionBar::SetAppearance(int borderWidth, const QFont* font, const QString& text,
                                const QIcon& icon) {
    if (borderWidth != 0) {
        m_nBorder = borderWidth;
    }
    if (font != nullptr) {
        m_font = *font;
    }
    if (!text.isNull()) {
        m_strText = text;
    }
    if (!icon.isNull()) {
        m_icon = icon;
    }
    update();
}

void CCaptionBar::SetTextAndIcon(const QString& text, const QIcon& icon) {
    if (!text.isNull()) {
        m_strText = text;
    }
    if (!icon.isNull()) {
        m_icon = icon;
    }
    if (!isVisible()) {
        return;
    }
    // Only the inside is redrawn now; the frame of the last paint stays.
    m_bPartial = true;
    m_bPartialText = !text.isNull();
    m_bPartialIcon = !icon.isNull();
    repaint(rect().adjusted(1, 1, -1, -1));
    m_bPartial = false;
}

void CCaptionBar::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect r = rect();
    // A repaint still pending when SetTextAndIcon paints at once joins this
    // paint; when it reaches the frame, the whole bar is drawn.
    if (m_bPartial && r.adjusted(1, 1, -1, -1).contains(event->rect())) {
        RefillInside(p, r);
        if (m_bPartialText) {
            DrawText(p, r);
        }
        if (m_bPartialIcon) {
            DrawIcon(p, r);
        }
        m_bPartial = false;
        return;
    }
    DrawBackground(p, r);
    DrawText(p, r);
    DrawIcon(p, r);
}

void CCaptionBar::RefillInside(QPainter& p, QRect rect) {
    rect.adjust(1, 1, -1, -1);
    p.fillRect(rect, m_clrFace);
    if (m_nBorder != 0) {
        const int more = m_nBorder - 1;
        p.fillRect(rect.adjusted(more, more, -more, -more), m_clrBackground);
    }
}

void CCaptionBar::DrawBackground(QPainter& p, QRect rect) {
    p.fillRect(rect, m_clrFace);
    if (m_nStyleFlags & kFrameFlag) {
        Draw3dRect(p, rect, m_clrHighlight, m_clrShadow);
    }
    if (m_nBorder != 0) {
        const int w = m_nBorder;
        p.fillRect(rect.adjusted(w, w, -w, -w), m_clrBackground);
    }
}

void CCaptionBar::DrawText(QPainter& p, QRect rect) {
    if (m_strText.isEmpty()) {
        return;
    }
    const QFont& font = m_font ? *m_font : m_defaultFont;
    const QFontMetrics fm(font);
    const int textHeight = fm.height();
    const int left = rect.left() + kTextIndent;
    const int right = rect.left() + rect.width() - m_nIconWidth - m_nBorder;
    const int top = (rect.height() - textHeight) / 2;
    if (right <= left) {
        return;
    }
    const QRect textRect(left, top, right - left, textHeight);
    p.setFont(font);
    p.setPen(m_clrText);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fm.elidedText(m_strText, Qt::ElideRight, textRect.width()));
}

void CCaptionBar::DrawIcon(QPainter& p, QRect rect) {
    if (m_icon.isNull()) {
        return;
    }
    const QRect iconRect(rect.left() + rect.width() - m_nBorder - m_nIconWidth - 2,
                         (rect.height() - m_nIconHeight) / 2, m_nIconWidth, m_nIconHeight);
    m_icon.paint(&p, iconRect);
}

void CCaptionBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        LoadSystemColors();
        update();
    }
    QWidget::changeEvent(event);
}

}  // namespace controls
