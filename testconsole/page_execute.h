#pragma once
// Page_Execute: runs a program file of the open device with input bytes
// typed as hexadecimal text, and converts between a float and its 4 bytes.
// It offers the last runs again and runs scripts of them on the device. The
// runs go to the device's worker; the page shows their results when they
// come.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/ui/dialog_builder.h"
#include "testconsole/session/file_run.h"

class QMenu;

namespace testconsole {

class DeviceWorker;
class HexEdit;
class HexPathEdit;

class Page_Execute : public QWidget {
    Q_OBJECT
public:
    // `device` runs the files; the page never owns it.
    Page_Execute(QWidget* parent, DeviceWorker& device);

    // While a device call runs, no other can be started here.
    void SetBusy(bool busy);

signals:
    // 执行 was pressed while the device's session has ended: only a
    // reconnect helps.
    void ReconnectRequested();

private:
    // The handlers of the execute, float-to-string and string-to-float buttons.
    void OnExecute();
    void OnFloatToString();
    void OnStringToFloat();
    void OnRunScript();
    // The messages and the result dialog of a run that has ended.
    void ShowRun(const std::string& fileName, const FileRun& run);
    // Fills the recent runs' menu as it opens.
    void FillRecentMenu();

    // Reads the file-name, parameter, float and string boxes into the
    // fields (true) or writes the fields back (false). False when the float
    // box holds no number.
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
    DeviceWorker& device_;
    QPointer<QWidget> focusBeforeBusy_;
};

}  // namespace testconsole
