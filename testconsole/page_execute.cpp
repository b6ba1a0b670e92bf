/*
 * Provides the execute page: it runs a file name with hex parameters on the device worker and
 * shows the outcome. It also converts between a float and its hex text, offers recent runs from
 * ExecuteHistory and runs script files through Dlg_ScriptRun. UpdateData moves values between the
 * boxes and the m_ fields in either direction. Runs do not block: device_.Run takes the work for
 * the connection and a completion callback, and ShowRun receives the resulting FileRun. SetBusy
 * disables the run buttons and later gives back the focus one of them held.
 */
#include "testconsole/page_execute.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>

#include "deviceapi/common/debug_log.h"
#include "platform/ui/message_box.h"
#include "resources/testconsole/dialog_templates.h"
#include "resources/testconsole/load_string.h"
#include "testconsole/core/execute_messages.h"
#include "testconsole/core/execute_script.h"
#include "testconsole/core/float_text.h"
#include "testconsole/device_worker.h"
#include "testconsole/dlg_execute_result.h"
#include "testconsole/dlg_script_run.h"
#include "testconsole/error_box.h"
#include "testconsole/execute_history.h"
#include "testconsole/hex_edit.h"
#include "testconsole/text_file.h"

namespace testconsole {

using deviceapi::TraceWrite;

// Each HexEdit takes its edit box as parent and so is deleted with it. The final UpdateData(false)
// fills the boxes from the fields' initial values.
Page_Execute::Page_Execute(QWidget* parent, DeviceWorker& device)
    : QWidget(parent),
      built_(this, ExecutePageTemplate()),
      parameterBox_(new HexEdit(built_.Control(control::kParameters))),
      fileNameBox_(new HexPathEdit(built_.Control(control::kFileName))),
      stringBox_(new HexEdit(built_.Control(control::kFloatString))),
      recentMenu_(new QMenu(this)),
      device_(device) {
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
    recentMenu_->setObjectName("recentMenu");
    // The menu is rebuilt each time it is about to show, so it lists what the settings hold at
    // that moment.
    built_.As<QPushButton>(control::kRecent)->setMenu(recentMenu_);
    connect(recentMenu_, &QMenu::aboutToShow, this, &Page_Execute::FillRecentMenu);
    connect(built_.As<QPushButton>(control::kRunScript), &QPushButton::clicked, this,
            &Page_Execute::OnRunScript);
    UpdateData(false);
}

void Page_Execute::SetBusy(bool busy) {
    // A button that is disabled passes the focus on; it comes back after.
    QWidget* focus = focusWidget();
    // Only a run button that holds the focus when it is disabled is remembered. If the focus was
    // elsewhere, focusBeforeBusy_ stays null and the focus is not moved afterwards.
    for (int button : {control::kExecute, control::kRunScript}) {
        QWidget* control = built_.Control(button);
        if (busy && control == focus)
            focusBeforeBusy_ = control;
        control->setEnabled(!busy);
    }
    if (!busy && focusBeforeBusy_ != nullptr) {
        focusBeforeBusy_->setFocus();
        focusBeforeBusy_ = nullptr;
    }
}

// With false, the fields fill the boxes and the result is always true. With true, the file name
// and parameters are stored before the float is checked. A bad float therefore keeps the old
// m_fValue and m_strFloatString, warns, focuses the float box and returns false.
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
                                  platform::ui::MessageIcon::kWarning);
        floatValue->setFocus();
        return false;
    }
    m_fValue = *value;
    m_strFloatString = floatString->text();
    return true;
}

void Page_Execute::OnExecute() {
    // A click while the worker is busy does nothing.
    if (device_.Busy())
        return;
    UpdateData(true);  // a bad float box has had its say; the run goes on
    // When the connection must be re-established, the page only asks for a reconnect and runs
    // nothing.
    if (device_.MustReconnect()) {
        emit ReconnectRequested();
        return;
    }
    const std::string fileName = m_strFileName.toStdString();
    const std::string parameters = m_strParameters.toStdString();
    TraceWrite(deviceapi::kTraceDetail, "准备执行文件%s", fileName.c_str());

    // A rejected request shows its error and is not added to the history.
    const ExecuteRequestError check = CheckExecuteRequest(fileName, parameters);
    if (check != ExecuteRequestError::kNone) {
        ShowError(this, QString::fromStdString(ExecuteRequestMessage(check)));
        return;
    }
    // The request is remembered before the run, so it stays in the history even when the device
    // call fails.
    ExecuteHistory().Remember({m_strFileName, m_strParameters});
    // The file name and parameters are copied into the worker's closure; the callback hands the
    // FileRun to ShowRun.
    device_.Run(
        QString::fromStdString(LoadTextWithName(strings::kStatusExecuting, fileName)), this,
        [fileName, parameters](DeviceConnection& connection, std::stop_token stop) {
            return connection.Run(fileName, parameters, std::move(stop));
        },
        [this, fileName](const FileRun& run) { ShowRun(fileName, run); });
}

void Page_Execute::ShowRun(const std::string& fileName, const FileRun& run) {
    Dlg_ExecuteResult result(this);
    // On success, a non-empty message is shown first, then the result. On failure, the message and
    // hint are shown, and only overrun statuses go on to the dialog, with the partial result in
    // the overrun box.
    if (run.status == deviceapi::kDeviceOk) {
        if (!run.message.empty())
            ShowError(this, QString::fromStdString(run.message));  // the result was cut
        result.m_strResult = QString::fromStdString(run.result);
    } else {
        QString message = QString::fromStdString(run.message);
        if (!run.hint.empty())
            message += "\n" + QString::fromStdString(run.hint);
        ShowError(this, message);
        if (!IsOverrunStatus(run.status))
            return;
        result.m_strOverrunResult = QString::fromStdString(run.result);
    }
    result.m_dwResultLength = run.length;
    result.exec();
    // Tracing happens only after the result dialog closes; failures without an overrun returned
    // earlier and are not traced here.
    TraceRunResult(fileName, run);
}

void Page_Execute::OnFloatToString() {
    UpdateData(true);  // without a number the previous value is converted
    built_.As<QLineEdit>(control::kFloatString)
        ->setText(QString::fromStdString(FloatToHexText(m_fValue)));
}

void Page_Execute::OnStringToFloat() {
    auto* box = built_.As<QLineEdit>(control::kFloatString);
    const QString typed = box->text();
    // The text TextOnWire returns must be exactly 8 characters long; any other length shows
    // kNotFourBytes and leaves the value unchanged.
    const std::string bytes = TextOnWire(typed.toStdString());
    if (bytes.size() != 8) {
        ShowError(this, LoadString(strings::kNotFourBytes));
        return;
    }
    m_fValue = HexTextToFloat(bytes);
    // Only the float box changes; the other boxes keep what the user typed.
    built_.As<QLineEdit>(control::kFloatValue)
        ->setText(QString::fromStdString(FormatFloatGeneral(m_fValue)));
    box->setText(typed);
}

void Page_Execute::FillRecentMenu() {
    recentMenu_->clear();
    // A fresh ExecuteHistory reads the settings each time the menu opens.
    const QList<ExecuteHistoryEntry> entries = ExecuteHistory().Entries();
    // With no history, the menu holds a single disabled entry.
    if (entries.isEmpty())
        recentMenu_->addAction(LoadString(strings::kNoHistory))->setEnabled(false);
    for (const ExecuteHistoryEntry& entry : entries) {
        // One line per run: the parameters' line breaks show as blanks, and
        // a long text ends in an ellipsis.
        const QFontMetrics metrics(recentMenu_->font());
        const QString parameters = metrics.elidedText(entry.parameters.simplified(), Qt::ElideRight,
                                                      metrics.averageCharWidth() * 48);
        // The label is the file name, then four blanks and the parameters, or the file name alone
        // when there are no parameters.
        QAction* action = recentMenu_->addAction(
            parameters.isEmpty() ? entry.fileName : entry.fileName + "    " + parameters);
        // Choosing an entry only fills the file name and parameter boxes; it starts no run.
        connect(action, &QAction::triggered, this, [this, entry] {
            built_.As<QLineEdit>(control::kFileName)->setText(entry.fileName);
            built_.As<QPlainTextEdit>(control::kParameters)->setPlainText(entry.parameters);
        });
    }
}

void Page_Execute::OnRunScript() {
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), QString(),
        LoadString(strings::kScriptFiles) + ";;" + LoadString(strings::kAllFiles));
    // An empty name means the file dialog was cancelled.
    if (file.isEmpty())
        return;
    const std::optional<QByteArray> text = ReadUserFile(this, file);
    if (!text)
        return;
    // The dialog receives the parsed script even when it has problems, and lists those problems
    // instead of running it.
    Dlg_ScriptRun run(this, file, ParseExecuteScript(text->toStdString()), device_);
    run.exec();
}

}  // namespace testconsole
