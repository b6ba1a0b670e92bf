#pragma once
// Page_Reconnect: tells how the last reconnect went and repeats the links.
#include <QWidget>

#include <QLabel>  // completes the types the control headers point at
#include "controls/link_label.h"
#include "platform/ui/dialog_builder.h"

namespace testconsole {

class Page_Reconnect : public QWidget {
    Q_OBJECT
public:
    explicit Page_Reconnect(QWidget* parent);

    // The status line (control 1000) the main dialog writes.
    void SetStatusText(const QString& text);

private:
    platform::ui::BuiltDialog built_;
    controls::CLinkLabel siteLink_;
    controls::CLinkLabel mailLink_;
};

}  // namespace testconsole
