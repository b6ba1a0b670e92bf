/*
 * Provides an in-place text editor laid over a COutBarCtrl that ends on Return, Enter, Escape or
 * loss of focus and hands the typed text back to the bar. The constructor copies the bar's font
 * and sets up plain-text editing with no scroll bars; when multiLine is set, the text wraps at the
 * widget width and is centred. Item labels widen or deepen the box as text is typed. Every ending
 * goes through Finish, which runs once: it gives the focus back to the bar, hides the edit and
 * schedules its deletion, then calls OnLabelEdited unless the edit was cancelled or the text is
 * empty.
 */
#include "controls/out_bar_label_edit.h"

#include <QFontMetrics>
#include <QKeyEvent>

#include "controls/out_bar_ctrl.h"

namespace controls {

OutBarLabelEdit::OutBarLabelEdit(COutBarCtrl* bar, int kind, int index, bool multiLine,
                                 bool growInWidth)
    : QTextEdit(bar),
      bar_(bar),
      kind_(kind),
      index_(index),
      growInWidth_(growInWidth),
      multiLine_(multiLine) {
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

// Return commits and Escape cancels. Neither key reaches QTextEdit, so no line break is ever
// typed, even in a wrapped edit.
void OutBarLabelEdit::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Finish();
            return;
        case Qt::Key_Escape:
            cancelled_ = true;
            Finish();
            return;
        default:
            break;
    }
    QTextEdit::keyPressEvent(event);
    // Only keys that produce text resize the box, and only for item labels.
    if (kind_ == kItemLabel && !event->text().isEmpty()) {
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
    cancelled_ = true;
    Finish();
}

// finished_ is needed because giving the bar the focus makes this edit lose focus, which calls
// focusOutEvent and then Finish again. text_ is stored before OnLabelEdited so that the bar can
// read it through GetText.
void OutBarLabelEdit::Finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    // Before hiding: a hidden focus widget hands the focus to the next tab stop.
    if (hasFocus()) {
        bar_->setFocus(Qt::OtherFocusReason);
    }
    hide();
    deleteLater();
    if (cancelled_) {
        return;
    }
    text_ = toPlainText();
    if (!text_.isEmpty()) {
        bar_->OnLabelEdited(kind_, this);
    }
}

// chrome is the frame on both sides, the document margin on both sides, plus 2; for example, frame
// 2 and margin 1 give 8. In one-line mode the width is set to the text's advance plus chrome,
// capped one pixel short of the bar's right edge. In wrapping mode the text is measured at the
// current inner width. If a word is too wide, the box widens; otherwise it grows taller, capped at
// the bar's bottom. This mode never shrinks the box.
void OutBarLabelEdit::GrowToText() {
    const QFontMetrics fm(bar_->font());
    const QString text = toPlainText();
    const int chrome = 2 * frameWidth() + 2 * static_cast<int>(document()->documentMargin()) + 2;
    QRect r = geometry();
    if (growInWidth_) {
        const int limit = bar_->width() - 1 - r.left();
        r.setWidth(std::min(fm.horizontalAdvance(text) + chrome, limit));
    } else {
        const QRect need = fm.boundingRect(QRect(0, 0, r.width() - chrome, 0),
                                           Qt::AlignHCenter | Qt::TextWordWrap, text);
        if (need.width() + chrome > r.width()) {
            r.setWidth(std::min(need.width() + chrome, bar_->width() - r.left()));
        } else if (need.height() + chrome > r.height()) {
            r.setHeight(std::min(need.height() + chrome, bar_->height() - r.top()));
        }
    }
    setGeometry(r);
}

}  // namespace controls
