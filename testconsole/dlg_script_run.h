#pragma once
// Dlg_ScriptRun: runs a script of executes (the format of `trelvikctl run`)
// on the open device and lists, line by line, what trelvikctl would print:
// each line's outcome, after its message when it has one. A script with a
// bad line is not run; its bad lines are listed instead. The list can be
// saved as text. Closing the dialog stops the run after the line in hand.
#include <QDialog>
#include <QString>
#include <cstddef>

#include "deviceapi/orvik4.h"
#include "platform/ui/dialog_builder.h"
#include "testconsole/core/execute_script.h"
#include "testconsole/dialog_stretch.h"

class QTreeWidget;

namespace testconsole {

class Dlg_ScriptRun : public QDialog {
    Q_OBJECT
public:
    Dlg_ScriptRun(QWidget* parent, const QString& scriptFile, ExecuteScript script,
                  deviceapi::DeviceContext* device);

    // Starts the run as the dialog shows.
    int exec() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Runs one line, then lets the dialog repaint before the next.
    void RunNextStep();
    void AddLine(const std::string& text);
    void OnSaveAs();

    platform::ui::BuiltDialog built_;
    DialogStretch stretch_;
    QTreeWidget* outcomes_;
    ExecuteScript script_;
    deviceapi::DeviceContext* device_;
    std::size_t next_ = 0;
};

}  // namespace testconsole
