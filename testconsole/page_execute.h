#pragma once
// Page_Execute: runs a program file of the opened device with input bytes
// typed as hexadecimal text, and converts between a float and its 4 bytes.
#include <QString>
#include <QWidget>

#include "deviceapi/orvik4.h"
#include "platform/ui/dialog_builder.h"

namespace testconsole {

class HexEdit;
class HexPathEdit;

class Page_Execute : public QWidget {
    Q_OBJECT
public:
    // `deviceList` is the main dialog's m_pDeviceList: the page reads the
    // current record from it at every run and never owns it.
    Page_Execute(QWidget* parent, deviceapi::DeviceContext* const* deviceList);

private:
    // The handlers of buttons 1022, 1016 and 1017.
    void OnExecute();
    void OnFloatToString();
    void OnStringToFloat();

    // Reads boxes 1008, 1021, 1019 and 1020 into the fields (true) or writes
    // the fields back (false). False when box 1019 holds no number.
    bool UpdateData(bool saveAndValidate);
    void ShowError(const QString& text);

    QString m_strFileName;
    QString m_strParameters;
    float m_fValue = 0;
    QString m_strFloatString;

    platform::ui::BuiltDialog built_;
    HexEdit* parameterBox_;
    HexPathEdit* fileNameBox_;
    HexEdit* stringBox_;
    deviceapi::DeviceContext* const* deviceList_;
    deviceapi::DeviceContext* context_ = nullptr;
};

}  // namespace testconsole
