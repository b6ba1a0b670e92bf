#pragma once
#include <QDialog>

namespace manager {

// The About box: icon, name and version, and OK.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent);
};

}  // namespace manager
