#include "controls/out_bar_label_edit.h"

#include <QFontMetrics>
#include <QKeyEvent>

#include "controls/out_bar_ctrl.h"

namespace controls {

OutBarLabelEdit::OutBarLabelEdit(COutBarCtrl* bar, int kind, int index, bool multiLine,
                                 bool growInWidth)
    : QTextEdit(bar),
      m_pBar(bar),
      m_nKind(kind),
      m_nIndex(index),
      m_bGrowInWidth(growInWidth),
      m_bMultiLine(multiLine) {
    setFont(bar->font());
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    document()->setDocumentMargin(1);
    setLineWrapMode(multiLine ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    if (multiLine) {
        QTextOption option = document()->defaultTextOption();
        option.setAlignment(Qt::AlignHCenter);
        document()->setDefaultTextOption(option);
    }
}

void OutBarLabelEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Finish();
            return;
        case Qt::Key_Escape:
            m_bCancelled = true;
            Finish();
            return;
        default:
            break;
    }
    QTextEdit::keyPressEvent(event);
    if (m_nKind == kItemLabel && !event->text().isEmpty()) {
        GrowToText();
    }
}

void OutBarLabelEdit::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    // The edit's own context menu takes the focus only while it is open.
    if (event->reason() != Qt::PopupFocusReason) {
        Finish();
    }
}

void OutBarLabelEdit::Cancel() {
    m_bCancelled = true;
    Finish();
}

void OutBarLabelEdit::Finish() {
    if (m_bFinished) {
        return;
    }
    m_bFinished = true;
    // Before hiding: a hidden focus widget hands the focus to the next tab stop.
    if (hasFocus()) {
        m_pBar->setFocus(Qt::OtherFocusReason);
    }
    hide();
    deleteLater();
    if (m_bCancelled) {
        return;
    }
    m_text = toPlainText();
    if (!m_text.isEmpty()) {
        m_pBar->OnLabelEdited(m_nKind, this);
    }
}

void OutBarLabelEdit::GrowToText() {
    const QFontMetrics fm(m_pBar->font());
    const QString text = toPlainText();
    const int chrome = 2 * frameWidth() + 2 * static_cast<int>(document()->documentMargin()) + 2;
    QRect r = geometry();
    if (m_bGrowInWidth) {
        const int limit = m_pBar->width() - 1 - r.left();
        r.setWidth(std::min(fm.horizontalAdvance(text) + chrome, limit));
    } else {
        const QRect need = fm.boundingRect(QRect(0, 0, r.width() - chrome, 0),
                                           Qt::AlignHCenter | Qt::TextWordWrap, text);
        if (need.width() + chrome > r.width()) {
            r.setWidth(std::min(need.width() + chrome, m_pBar->width() - r.left()));
        } else if (need.height() + chrome > r.height()) {
            r.setHeight(std::min(need.height() + chrome, m_pBar->height() - r.top()));
        }
    }
    setGeometry(r);
}

}  // namespace controls
