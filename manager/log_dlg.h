#pragma once
// The login dialog of a force-disconnect: user name, password and the
// "remember" box. Its fields start empty every time it opens.
#include <QDialog>

#include "manager/core/admin_credentials.h"
#include "platform/ui/dialog_builder.h"

namespace manager {

class CLogDlg : public QDialog {
    Q_OBJECT

public:
    // The result of an accepted login; every other result means cancel.
    static constexpr int kAccepted = 20;

    CLogDlg(AdminCredentials& credentials, QWidget* owner);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void OnDisconnect();

    AdminCredentials& credentials_;
    platform::ui::BuiltDialog built_;
};

}  // namespace manager
