#pragma once
// Dlg_ScriptRun: runs a script of executes (the format of `trelvikctl run`)
// on the open device, one line after the other on the device's worker, and
// shows the lines in a table (line, file, input, status, length, result) as
// they end, with "第 N 行，共 M 行" above while they run (lines of the
// script's text, M the last that runs) and a summary at the end. After a
// time-out or a lost connection the reconnect hint stands once above the
// table. 停止 ends the run after the line in flight; pressed again (立即停止)
// it abandons that line at once, which closes the connection. Closing the
// dialog starts no further line. A script with a bad line is not run; its
// bad lines are listed instead. What trelvikctl would print for the lines
// that ran can be saved as text.
#include <QDialog>
#include <QString>
#include <cstddef>
#include <vector>

#include "platform/ui/dialog_builder.h"
#include "testconsole/core/execute_script.h"
#include "testconsole/dialog_stretch.h"
#include "testconsole/session/file_run.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace testconsole {

class DeviceWorker;

class Dlg_ScriptRun : public QDialog {
    Q_OBJECT
public:
    Dlg_ScriptRun(QWidget* parent, const QString& scriptFile, ExecuteScript script,
                  DeviceWorker& device);

    // Starts the run as the dialog shows.
    int exec() override;
    // A close starts no further line.
    void done(int result) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class State { kRunning, kStopping, kEnded };
    enum Column { kLine, kFile, kInput, kStatus, kLength, kResult };

    // Starts the next line, or ends the run.
    void RunNextStep();
    void OnStepDone(const FileRun& run);
    void OnStop();
    void EndRun();
    void ShowLine(QTreeWidgetItem* row, const FileRun& run);
    void OnSaveAs();

    platform::ui::BuiltDialog built_;
    DialogStretch stretch_;
    QTreeWidget* outcomes_;
    ExecuteScript script_;
    DeviceWorker& device_;
    State state_ = State::kEnded;
    bool abandoned_ = false;  // 立即停止 was pressed
    std::size_t next_ = 0;
    QTreeWidgetItem* running_ = nullptr;  // the line in flight
    std::vector<FileRun> runs_;           // of the lines that ended, in order
};

}  // namespace testconsole
