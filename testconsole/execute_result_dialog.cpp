/*
 * Builds the execute-result template and connects Close to accept. exec copies m_strOverrunResult,
 * m_strResult and m_dwResultLength into their boxes before the modal loop, so those fields must be
 * set before exec is called.
 */
#include "testconsole/execute_result_dialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "resources/testconsole/dialog_templates.h"

using namespace testconsole;

Dlg_ExecuteResult::Dlg_ExecuteResult(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      built_(this, ExecuteResultTemplate()) {
    connect(built_.As<QPushButton>(id::kClose), &QPushButton::clicked, this, &QDialog::accept);
}

int Dlg_ExecuteResult::exec() {
    ShowFields();
    return QDialog::exec();
}

void Dlg_ExecuteResult::ShowFields() {
    built_.As<QPlainTextEdit>(id::kOverrunResult)->setPlainText(m_strOverrunResult);
    built_.As<QPlainTextEdit>(id::kResult)->setPlainText(m_strResult);
    built_.As<QLineEdit>(id::kResultLength)->setText(QString::number(m_dwResultLength));
}
