/*
 * Shows the outcome of one execute in a resizable dialog: the hexadecimal result, or the overrun
 * result when there is no normal one, its length, and a dump of the same bytes. The constructor
 * sets up the three text boxes and registers each control with stretch_, so that resizeEvent can
 * move or grow it. It also widens the dialog to fit one dump row and connects the buttons. The
 * caller sets the public m_ fields before exec, and exec copies them into the controls through
 * ShowFields. Copy and Save As both take the dump exactly as the view holds it.
 */
#include "testconsole/dlg_execute_result.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <vector>

#include "resources/testconsole/dialog_templates.h"
#include "testconsole/core/hex_text.h"
#include "testconsole/text_file.h"

namespace testconsole {
namespace {

// The widest row of the bytes view: offset, 16 bytes, their text.
constexpr int kDumpRowCharacters = 72;

}  // namespace

Dlg_ExecuteResult::Dlg_ExecuteResult(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      built_(this, ExecuteResultTemplate()),
      stretch_(this) {
    // Each of the three text boxes gets a document margin of 2, and the row-width sum below counts
    // that margin on both sides.
    for (int box : {control::kResult, control::kOverrunResult, control::kBytesView}) {
        built_.As<QPlainTextEdit>(box)->document()->setDocumentMargin(2);
    }
    // The result is one long word of digits: it wraps anywhere and never
    // needs a horizontal scroll bar.
    auto* result = built_.As<QPlainTextEdit>(control::kResult);
    result->setWordWrapMode(QTextOption::WrapAnywhere);
    result->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A box one line high has no room for a scroll bar; keys still scroll it.
    auto* overrun = built_.As<QPlainTextEdit>(control::kOverrunResult);
    overrun->setWordWrapMode(QTextOption::WrapAnywhere);
    overrun->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    overrun->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The bytes view uses a fixed-width font one point larger than the dialog's, with no wrapping,
    // so each dump row stays on one line and its columns line up.
    auto* view = built_.As<QPlainTextEdit>(control::kBytesView);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(font().pointSize() + 1);
    view->setFont(fixed);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);

    // The three result controls grow with the width, Close keeps to the right edge, the view grows
    // both ways, and Copy and Save As keep to the bottom-right corner.
    for (int box : {control::kResultLength, control::kResult, control::kOverrunResult})
        stretch_.Follow(built_.Control(box), DialogStretch::kGrowWide);
    stretch_.Follow(built_.Control(control::kClose), DialogStretch::kFollowRight);
    stretch_.Follow(view, DialogStretch::kGrowWide | DialogStretch::kGrowTall);
    for (int button : {control::kCopy, control::kSaveAs}) {
        stretch_.Follow(built_.Control(button),
                        DialogStretch::kFollowRight | DialogStretch::kFollowBottom);
    }
    setSizeGripEnabled(true);
    // Wide enough at first for a whole row of the view.
    const int rowWidth = view->fontMetrics().horizontalAdvance(QString(kDumpRowCharacters, '0')) +
                         2 * (view->frameWidth() + 2) +
                         style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // rowWidth adds the width of 72 '0' characters, both frames plus margins, and a vertical
    // scroll bar. The dialog only grows, by what the view lacks: with rowWidth 620 and a view 500
    // wide it gains 120, and a wider view gives max(0, …) = 0.
    resize(width() + std::max(0, rowWidth - view->width()), height());

    connect(built_.As<QPushButton>(control::kClose), &QPushButton::clicked, this, &QDialog::accept);
    connect(built_.As<QPushButton>(control::kCopy), &QPushButton::clicked, this,
            &Dlg_ExecuteResult::OnCopy);
    connect(built_.As<QPushButton>(control::kSaveAs), &QPushButton::clicked, this,
            &Dlg_ExecuteResult::OnSaveAs);
}

// The fields are copied in just before the modal loop starts, so they must be set before exec is
// called.
int Dlg_ExecuteResult::exec() {
    ShowFields();
    return QDialog::exec();
}

// Apply runs after the base handler so that the controls are placed for the new size.
void Dlg_ExecuteResult::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    stretch_.Apply();
}

void Dlg_ExecuteResult::ShowFields() {
    built_.As<QPlainTextEdit>(control::kOverrunResult)->setPlainText(m_strOverrunResult);
    built_.As<QPlainTextEdit>(control::kResult)->setPlainText(m_strResult);
    built_.As<QLineEdit>(control::kResultLength)->setText(QString::number(m_dwResultLength));
    // The bytes of whichever result is shown; the text holds two digits a byte.
    const std::string shown =
        (m_strResult.isEmpty() ? m_strOverrunResult : m_strResult).toStdString();
    // The text holds two digits per byte, so the byte count is size / 2, and an odd trailing digit
    // is dropped: 7 characters give 3 bytes. When m_strResult is empty, the overrun text is dumped
    // instead.
    std::vector<std::uint8_t> bytes(shown.size() / 2);
    HexTextToBytes(bytes.data(), shown.c_str(), bytes.size());
    built_.As<QPlainTextEdit>(control::kBytesView)
        ->setPlainText(QString::fromStdString(HexDumpText(bytes.data(), bytes.size())));
}

// The clipboard gets the dump text, not the raw hexadecimal result.
void Dlg_ExecuteResult::OnCopy() {
    QApplication::clipboard()->setText(
        built_.As<QPlainTextEdit>(control::kBytesView)->toPlainText());
}

// Saves the same dump text, with this dialog as the owner of the save prompt.
void Dlg_ExecuteResult::OnSaveAs() {
    SaveTextAs(this, built_.As<QPlainTextEdit>(control::kBytesView)->toPlainText());
}

}  // namespace testconsole
