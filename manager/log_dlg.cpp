#include "manager/log_dlg.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/message_box.h"
#include "resources/manager/dialog_templates.h"
#include "resources/manager/translated.h"

namespace manager {
namespace {

constexpr int kOk = 1;
constexpr int kCancel = 2;

}  // namespace

CLogDlg::CLogDlg(AdminCredentials& credentials, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint),
      credentials_(credentials),
      built_(this, LoginTemplate()) {
    setObjectName(QStringLiteral("CLogDlg"));
    KeepSecretsInProcess();
    built_.As<QLineEdit>(kPasswordEdit)->setEchoMode(QLineEdit::Password);
    // The outline's caption is centred (the first row of the template).
    qobject_cast<QGroupBox*>(built_.All().front())->setAlignment(Qt::AlignHCenter);
    connect(built_.As<QPushButton>(kDisconnectButton), &QPushButton::clicked, this,
            &CLogDlg::OnDisconnect);
    connect(built_.As<QPushButton>(kCancelButton), &QPushButton::clicked, this,
            [this] { done(kCancel); });
    // At the top left of the owner's client area.
    if (owner)
        move(owner->mapToGlobal(QPoint(0, 0)));
    built_.Control(kUserNameEdit)->setFocus();
}

void CLogDlg::OnDisconnect() {
    // Set at every click, before the entries are checked.
    credentials_.remember = built_.As<QCheckBox>(kRememberBox)->isChecked() ? 1 : 0;
    auto* user = built_.As<QLineEdit>(kUserNameEdit);
    auto* password = built_.As<QLineEdit>(kPasswordEdit);
    StringId refusal = StringId::kEnterLogin;
    switch (StoreLogin(credentials_, user->text().toStdString(), password->text().toStdString())) {
        case LoginCheck::kAccepted:
            done(kAccepted);
            return;
        case LoginCheck::kEmpty:
            break;
        case LoginCheck::kTooLong:
            refusal = StringId::kLoginTooLong;
            break;
    }
    platform::ui::ShowMessage(this, UiText(refusal), UiText(StringId::kAppTitle));
    user->setFocus();
}

void CLogDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // No default button: Enter on a button presses it, elsewhere it ends
        // the dialog without reading anything.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        } else {
            done(kOk);
        }
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        done(kCancel);
        return;
    }
    QDialog::keyPressEvent(event);
}

void CLogDlg::done(int result) {
    // Typed secrets do not outlive the dialog's answer.
    built_.As<QLineEdit>(kPasswordEdit)->clear();
    QDialog::done(result);
}

}  // namespace manager
