#include "testconsole/dlg_script_run.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "resources/testconsole/dialog_templates.h"
#include "resources/testconsole/load_string.h"
#include "testconsole/session/file_run.h"
#include "testconsole/text_file.h"

namespace testconsole {

Dlg_ScriptRun::Dlg_ScriptRun(QWidget* parent, const QString& scriptFile, ExecuteScript script,
                             deviceapi::DeviceContext* device)
    : QDialog(parent),
      built_(this, ScriptRunTemplate()),
      stretch_(this),
      outcomes_(built_.As<QTreeWidget>(control::kOutcomes)),
      script_(std::move(script)),
      device_(device) {
    setWindowTitle(QString::fromStdString(
        LoadTextWithName(strings::kScriptTitle, QFileInfo(scriptFile).fileName().toStdString())));
    outcomes_->setRootIsDecorated(false);
    outcomes_->setUniformRowHeights(true);
    stretch_.Follow(outcomes_, DialogStretch::kGrowWide | DialogStretch::kGrowTall);
    for (int button : {control::kSaveAs, control::kClose}) {
        stretch_.Follow(built_.Control(button),
                        DialogStretch::kFollowRight | DialogStretch::kFollowBottom);
    }
    setSizeGripEnabled(true);
    connect(built_.As<QPushButton>(control::kClose), &QPushButton::clicked, this, &QDialog::accept);
    connect(built_.As<QPushButton>(control::kSaveAs), &QPushButton::clicked, this,
            &Dlg_ScriptRun::OnSaveAs);
}

int Dlg_ScriptRun::exec() {
    if (!script_.problems.empty()) {
        for (const ScriptProblem& problem : script_.problems)
            AddLine(LineMessage(problem.line, problem.message));
        AddLine(LoadText(strings::kScriptNotRun));
    } else {
        QTimer::singleShot(0, this, &Dlg_ScriptRun::RunNextStep);
    }
    return QDialog::exec();
}

void Dlg_ScriptRun::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    stretch_.Apply();
}

void Dlg_ScriptRun::RunNextStep() {
    if (!isVisible() || next_ >= script_.steps.size())
        return;
    const ScriptStep& step = script_.steps[next_++];
    const FileRun run = RunScriptStep(device_, step);
    for (const std::string& message : {run.message, run.hint}) {
        if (!message.empty())
            AddLine(LineMessage(step.line, message));
    }
    AddLine(OutcomeLine(step.line, run));
    QTimer::singleShot(0, this, &Dlg_ScriptRun::RunNextStep);
}

void Dlg_ScriptRun::AddLine(const std::string& text) {
    outcomes_->scrollToItem(new QTreeWidgetItem(outcomes_, {QString::fromStdString(text)}));
}

void Dlg_ScriptRun::OnSaveAs() {
    QStringList lines;
    for (int i = 0; i < outcomes_->topLevelItemCount(); ++i)
        lines << outcomes_->topLevelItem(i)->text(0);
    SaveTextAs(this, lines.join('\n'));
}

}  // namespace testconsole
