#pragma once
// The about box: program name, version and the maker's site.
#include <QDialog>

#include <QLabel>  // completes the types the control headers point at
#include "controls/link_label.h"
#include "platform/ui/dialog_builder.h"

namespace testconsole {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent);

private:
    platform::ui::BuiltDialog built_;
    controls::CLinkLabel siteLink_;
};

}  // namespace testconsole
