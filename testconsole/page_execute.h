#pragma once
// Page_Execute: runs a program file of the opened device with input bytes
// typed as hexadecimal text, and converts between a float and its 4 bytes.
#include <QString>
#include <QWidget>

#include "deviceapi/orvik4.h"
#include "platform/ui/dialog_builder.h"

class HexEdit;
class HexPathEdit;

class Page_Execute : public QWidget {
    Q_OBJECT
public:
    // `deviceList` is the main dialog's m_pDeviceList: the page reads the
    // current record from it at every run and never owns it.
    Page_Execute(QWidget* parent, deviceapi::DeviceContext* const* deviceList);

    void OnExecute();
    void OnFloatToString();
    void OnStringToFloat();

    // Reads boxes 1008, 1021, 1019 and 1020 into the fields (true) or writes
    // the fields back (false). False when box 1019 holds no number.
    bool UpdateData(bool saveAndValidate);

    const platform::ui::BuiltDialog& Built() const { return built_; }

    QString m_strFileName;
    QString m_strParameters;
    float m_fValue = 0;
    QString m_strFloatString;

private:
    void ShowError(const QString& text);

    platform::ui::BuiltDialog built_;
    HexEdit* parameter_box_;
    HexPathEdit* file_name_box_;
    HexEdit* string_box_;
    deviceapi::DeviceContext* const* device_list_;
    deviceapi::DeviceContext* context_ = nullptr;
};
