#pragma once
// Page_Reconnect: tells how the last reconnect went, lists the devices that
// connection found and opens another of them on request, and repeats the
// links.
#include <QString>
#include <QWidget>
#include <vector>

#include <QLabel>  // completes the types the control headers point at
#include "controls/link_label.h"
#include "platform/ui/dialog_builder.h"

class QTreeWidget;

namespace testconsole {

// A device as the page lists it.
struct DeviceRow {
    QString slot;
    QString version;
    QString identifier;
    QString server;  // address:port
};

class Page_Reconnect : public QWidget {
    Q_OBJECT
public:
    explicit Page_Reconnect(QWidget* parent);

    // The status line (control 1000) the main dialog writes.
    void SetStatusText(const QString& text);
    // The devices of the last enumeration; `open` is the row of the open
    // device, -1 when none is open.
    void SetDevices(const std::vector<DeviceRow>& devices, int open);
    // While a device call runs nothing else may be opened.
    void SetBusy(bool busy);

signals:
    // The user asked to open the device of this row.
    void DeviceChosen(int row);

private:
    void OnOpenChosen();
    void EnableOpen();

    platform::ui::BuiltDialog built_;
    QTreeWidget* devices_;
    bool busy_ = false;
    controls::CLinkLabel siteLink_;
    controls::CLinkLabel mailLink_;
};

}  // namespace testconsole
