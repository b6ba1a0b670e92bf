#pragma once
// Page_Execute: runs a program file of the opened device with input bytes
// typed as hexadecimal text, and converts between a float and its 4 bytes.
// It offers the last runs again and runs scripts of them on the device.
#include <QString>
#include <QWidget>

#include "deviceapi/orvik4.h"
#include "platform/ui/dialog_builder.h"

class QMenu;

namespace testconsole {

class HexEdit;
class HexPathEdit;

class Page_Execute : public QWidget {
    Q_OBJECT
public:
    // `openDevice` is the main dialog's record of the open device: the page
    // reads it at every run and never owns it.
    Page_Execute(QWidget* parent, deviceapi::DeviceContext* const* openDevice);

private:
    // The handlers of buttons 1022, 1016 and 1017.
    void OnExecute();
    void OnFloatToString();
    void OnStringToFloat();
    void OnRunScript();
    // Fills the recent runs' menu as it opens.
    void FillRecentMenu();

    // Reads boxes 1008, 1021, 1019 and 1020 into the fields (true) or writes
    // the fields back (false). False when box 1019 holds no number.
    bool UpdateData(bool saveAndValidate);

    QString m_strFileName;
    QString m_strParameters;
    float m_fValue = 0;
    QString m_strFloatString;

    platform::ui::BuiltDialog built_;
    HexEdit* parameterBox_;
    HexPathEdit* fileNameBox_;
    HexEdit* stringBox_;
    QMenu* recentMenu_;
    deviceapi::DeviceContext* const* openDevice_;
    deviceapi::DeviceContext* context_ = nullptr;
};

}  // namespace testconsole
