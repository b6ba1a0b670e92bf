#include "testconsole/dlg_execute_result.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include "resources/testconsole/dialog_templates.h"

namespace testconsole {

Dlg_ExecuteResult::Dlg_ExecuteResult(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      built_(this, ExecuteResultTemplate()) {
    for (int box : {control::kResult, control::kOverrunResult}) {
        built_.As<QPlainTextEdit>(box)->document()->setDocumentMargin(2);
    }
    // A box one line high has no room for a scroll bar; keys still scroll it.
    built_.As<QPlainTextEdit>(control::kOverrunResult)
        ->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(built_.As<QPushButton>(control::kClose), &QPushButton::clicked, this, &QDialog::accept);
}

int Dlg_ExecuteResult::exec() {
    ShowFields();
    return QDialog::exec();
}

void Dlg_ExecuteResult::ShowFields() {
    built_.As<QPlainTextEdit>(control::kOverrunResult)->setPlainText(m_strOverrunResult);
    built_.As<QPlainTextEdit>(control::kResult)->setPlainText(m_strResult);
    built_.As<QLineEdit>(control::kResultLength)->setText(QString::number(m_dwResultLength));
}

}  // namespace testconsole
