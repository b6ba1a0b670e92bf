#include "testconsole/page_execute.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "platform/ui/message_box.h"
#include "resources/testconsole/dialog_templates.h"
#include "resources/testconsole/load_string.h"
#include "testconsole/core/execute_messages.h"
#include "testconsole/core/float_text.h"
#include "testconsole/core/hex_text.h"
#include "testconsole/dlg_execute_result.h"
#include "testconsole/hex_edit.h"
#include "testconsole/trace_site.h"

namespace testconsole {
namespace {

using deviceapi::TraceWrite;

// Holds the wait cursor while the device is busy.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

Page_Execute::Page_Execute(QWidget* parent, deviceapi::DeviceContext* const* deviceList)
    : QWidget(parent),
      built_(this, ExecutePageTemplate()),
      parameterBox_(new HexEdit(built_.Control(control::kParameters))),
      fileNameBox_(new HexPathEdit(built_.Control(control::kFileName))),
      stringBox_(new HexEdit(built_.Control(control::kFloatString))),
      deviceList_(deviceList) {
    setObjectName("executePage");
    setAutoFillBackground(true);  // the page covers the main dialog's text
    // Tab leaves the parameter box as it leaves every other box.
    built_.As<QPlainTextEdit>(control::kParameters)->setTabChangesFocus(true);
    connect(built_.As<QPushButton>(control::kExecute), &QPushButton::clicked, this,
            &Page_Execute::OnExecute);
    connect(built_.As<QPushButton>(control::kFloatToString), &QPushButton::clicked, this,
            &Page_Execute::OnFloatToString);
    connect(built_.As<QPushButton>(control::kStringToFloat), &QPushButton::clicked, this,
            &Page_Execute::OnStringToFloat);
    UpdateData(false);
}

bool Page_Execute::UpdateData(bool saveAndValidate) {
    auto* fileName = built_.As<QLineEdit>(control::kFileName);
    auto* parameters = built_.As<QPlainTextEdit>(control::kParameters);
    auto* floatValue = built_.As<QLineEdit>(control::kFloatValue);
    auto* floatString = built_.As<QLineEdit>(control::kFloatString);
    if (!saveAndValidate) {
        fileName->setText(m_strFileName);
        parameters->setPlainText(m_strParameters);
        floatValue->setText(QString::fromStdString(FormatFloatGeneral(m_fValue)));
        floatString->setText(m_strFloatString);
        return true;
    }
    m_strFileName = fileName->text();
    m_strParameters = parameters->toPlainText();
    const std::optional<float> value = ParseFloatText(floatValue->text().toStdString());
    if (!value) {
        platform::ui::ShowMessage(this, LoadString(strings::kEnterNumber), QString(),
                                  platform::ui::MessageIcon::Warning);
        floatValue->setFocus();
        return false;
    }
    m_fValue = *value;
    m_strFloatString = floatString->text();
    return true;
}

void Page_Execute::ShowError(const QString& text) {
    platform::ui::ShowMessage(this, text, LoadString(strings::kErrorCaption),
                              platform::ui::MessageIcon::Error);
}

void Page_Execute::OnExecute() {
    context_ = *deviceList_;
    UpdateData(true);  // a bad float box has had its say; the run goes on
    const std::string fileName = m_strFileName.toStdString();
    const std::string parameters = m_strParameters.toStdString();
    TraceWrite(deviceapi::kTraceDetail, "准备执行文件%s", fileName.c_str());

    const ExecuteRequestError check = CheckExecuteRequest(fileName, parameters);
    if (check != ExecuteRequestError::None) {
        ShowError(QString::fromStdString(ExecuteRequestMessage(check)));
        return;
    }
    const std::vector<std::uint8_t> input = ParameterInput(parameters);
    const auto n = static_cast<std::uint32_t>(input.size());
    TraceWrite(deviceapi::kTraceDetail, "准备执行文件%s，输入参数:%s，参数长度：0x%08X",
               fileName.c_str(), parameters.c_str(), n);

    std::uint8_t output[kResultCapacity] = {};
    std::uint32_t r = 0;
    std::uint32_t status;
    {
        WaitCursor wait;
        status = deviceapi::ExecuteFile(context_, TextOnWire(fileName).c_str(), input.data(), n,
                                        output, kResultCapacity, &r);
    }

    Dlg_ExecuteResult result(this);
    if (status == 0) {
        if (r > kResultCapacity) {
            r = kResultCapacity;
            ShowError(LoadString(strings::kResultTooLong));
        }
        result.m_strResult = QString::fromStdString(BytesToHexText(output, r));
    } else {
        TraceWrite(deviceapi::kTraceError, "执行文件%s错误，返回错误代码为0x%08X", fileName.c_str(),
                   status);
        ShowError(QString::fromStdString(ExecuteStatusMessage(status, fileName)));
        if (!IsOverrunStatus(status))
            return;
        r = std::min(r, kResultCapacity);
        result.m_strOverrunResult = QString::fromStdString(BytesToHexText(output, r));
    }
    result.m_dwResultLength = r;
    result.exec();
    const std::string shown =
        (status == 0 ? result.m_strResult : result.m_strOverrunResult).toStdString();
    TraceWrite(deviceapi::kTraceDetail, "执行文件%s成功，返回结果为%s,长度为%d", fileName.c_str(),
               shown.c_str(), static_cast<int>(r));
}

void Page_Execute::OnFloatToString() {
    UpdateData(true);  // without a number the previous value is converted
    built_.As<QLineEdit>(control::kFloatString)
        ->setText(QString::fromStdString(FloatToHexText(m_fValue)));
}

void Page_Execute::OnStringToFloat() {
    auto* box = built_.As<QLineEdit>(control::kFloatString);
    const QString typed = box->text();
    const std::string bytes = TextOnWire(typed.toStdString());
    if (bytes.size() != 8) {
        ShowError(LoadString(strings::kNotFourBytes));
        return;
    }
    m_fValue = HexTextToFloat(bytes);
    // Only the float box changes; the other boxes keep what the user typed.
    built_.As<QLineEdit>(control::kFloatValue)
        ->setText(QString::fromStdString(FormatFloatGeneral(m_fValue)));
    box->setText(typed);
}

}  // namespace testconsole
