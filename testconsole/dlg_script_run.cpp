/*
 * Runs a parsed script one step at a time on the device worker and shows each step as a row of
 * outcomes_. exec calls RunNextStep, which hands the step to device_.Run; the completion callback
 * OnStepDone fills the row, appends the FileRun to runs_ and calls RunNextStep again. This goes on
 * until state_ leaves kRunning or the steps run out, and then EndRun writes the summary. state_
 * goes from kEnded to kRunning in exec, from kRunning to kStopping on the first Stop or on close,
 * and back to kEnded in EndRun. A second Stop while stopping sets abandoned_ and abandons the call
 * in flight.
 */
#include "testconsole/dlg_script_run.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

#include "platform/text_format.h"
#include "resources/testconsole/dialog_templates.h"
#include "resources/testconsole/load_string.h"
#include "testconsole/core/execute_messages.h"
#include "testconsole/device_worker.h"
#include "testconsole/text_file.h"

namespace testconsole {
namespace {

// Formats the string resource id with up to three unsigned numbers; c is 0 for texts that use only
// two.
QString FormatString(int id, unsigned a, unsigned b, unsigned c = 0) {
    return QString::fromStdString(platform::FormatText(StringResource(id), a, b, c));
}

}  // namespace

// outcomes_ is taken from built_, so built_ must stay declared before it. The title uses only the
// file name, not its folder.
Dlg_ScriptRun::Dlg_ScriptRun(QWidget* parent, const QString& scriptFile, ExecuteScript script,
                             DeviceWorker& device)
    : QDialog(parent),
      built_(this, ScriptRunTemplate()),
      stretch_(this),
      outcomes_(built_.As<QTreeWidget>(control::kOutcomes)),
      script_(std::move(script)),
      device_(device) {
    setWindowTitle(QString::fromStdString(
        LoadTextWithName(strings::kScriptTitle, QFileInfo(scriptFile).fileName().toStdString())));
    outcomes_->setHeaderHidden(false);
    outcomes_->setRootIsDecorated(false);
    outcomes_->setUniformRowHeights(true);
    outcomes_->setHeaderLabels(
        {LoadString(strings::kLineColumn), LoadString(strings::kFileColumn),
         LoadString(strings::kInputColumn), LoadString(strings::kStatusColumn),
         LoadString(strings::kLengthColumn), LoadString(strings::kOutcomeColumn)});
    QHeaderView* header = outcomes_->header();
    header->setStretchLastSection(true);
    // Line, file, status and length fit their contents, and the result column stretches as the
    // last section. Input gets a fixed 14 average characters; longer parameters show whole in that
    // cell's tooltip.
    for (int column : {kLine, kFile, kStatus, kLength})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->resizeSection(kInput, outcomes_->fontMetrics().averageCharWidth() * 14);
    auto* hint = built_.As<QLabel>(control::kScriptHint);
    // Plain text, so a hint that comes from a run is never read as rich text.
    hint->setTextFormat(Qt::PlainText);
    stretch_.Follow(built_.Control(control::kScriptStatus), DialogStretch::kGrowWide);
    stretch_.Follow(hint, DialogStretch::kGrowWide);
    stretch_.Follow(outcomes_, DialogStretch::kGrowWide | DialogStretch::kGrowTall);
    stretch_.Follow(built_.Control(control::kStop), DialogStretch::kFollowBottom);
    for (int button : {control::kSaveAs, control::kClose}) {
        stretch_.Follow(built_.Control(button),
                        DialogStretch::kFollowRight | DialogStretch::kFollowBottom);
    }
    setSizeGripEnabled(true);
    // Stop stays disabled until exec actually starts a run.
    built_.Control(control::kStop)->setEnabled(false);
    connect(built_.As<QPushButton>(control::kStop), &QPushButton::clicked, this,
            &Dlg_ScriptRun::OnStop);
    connect(built_.As<QPushButton>(control::kClose), &QPushButton::clicked, this, &QDialog::accept);
    connect(built_.As<QPushButton>(control::kSaveAs), &QPushButton::clicked, this,
            &Dlg_ScriptRun::OnSaveAs);
}

int Dlg_ScriptRun::exec() {
    auto* status = built_.As<QLabel>(control::kScriptStatus);
    // A script with problems runs nothing: each problem gets a row with only its line and message.
    // state_ stays kEnded, so Stop stays disabled.
    if (!script_.problems.empty()) {
        for (const ScriptProblem& problem : script_.problems) {
            auto* row = new QTreeWidgetItem(outcomes_);
            row->setText(kLine, QString::number(problem.line));
            row->setText(kResult, QString::fromStdString(problem.message));
        }
        status->setText(LoadString(strings::kScriptNotRun));
    } else {
        // state_ must be kRunning before the first RunNextStep, because RunNextStep ends the run
        // at once in any other state.
        state_ = State::kRunning;
        built_.Control(control::kStop)->setEnabled(true);
        RunNextStep();
    }
    return QDialog::exec();
}

// Moving from kRunning to kStopping makes the next RunNextStep end the run instead of starting
// another step.
void Dlg_ScriptRun::done(int result) {
    if (state_ == State::kRunning)
        state_ = State::kStopping;
    QDialog::done(result);
}

void Dlg_ScriptRun::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    stretch_.Apply();
}

void Dlg_ScriptRun::RunNextStep() {
    // This check also covers a script with no steps: the first call goes straight to EndRun, which
    // reports 0 of 0.
    if (state_ != State::kRunning || next_ >= script_.steps.size()) {
        EndRun();
        return;
    }
    const ScriptStep& step = script_.steps[next_++];
    // Lines of the script's text, as the table and an editor number them.
    built_.As<QLabel>(control::kScriptStatus)
        ->setText(FormatString(strings::kScriptProgress, static_cast<unsigned>(step.line),
                               static_cast<unsigned>(script_.steps.back().line)));
    // The row is owned by outcomes_ and shows "running" until OnStepDone fills it in.
    running_ = new QTreeWidgetItem(outcomes_);
    running_->setText(kLine, QString::number(step.line));
    running_->setText(kFile, QString::fromStdString(step.fileName));
    running_->setText(kInput, QString::fromStdString(step.parameters));
    running_->setToolTip(kInput, QString::fromStdString(step.parameters));
    running_->setText(kStatus, LoadString(strings::kStatusRunning));
    outcomes_->scrollToItem(running_);
    // The step is captured by value for the worker's closure, and the completion goes back through
    // OnStepDone.
    device_.Run(
        QString::fromStdString(LoadTextWithName(strings::kStatusExecuting, step.fileName)), this,
        [step](DeviceConnection& connection, std::stop_token stop) {
            return connection.RunScriptStep(step, std::move(stop));
        },
        [this](const FileRun& run) { OnStepDone(run); });
}

void Dlg_ScriptRun::OnStepDone(const FileRun& run) {
    // The row in flight gets its outcome, and running_ is cleared before the next step creates a
    // new one.
    ShowLine(running_, run);
    running_ = nullptr;
    runs_.push_back(run);
    auto* hint = built_.As<QLabel>(control::kScriptHint);
    // Only the first non-empty hint is shown; later hints never replace it.
    if (!run.hint.empty() && hint->text().isEmpty())
        hint->setText(QString::fromStdString(run.hint));
    RunNextStep();
}

void Dlg_ScriptRun::ShowLine(QTreeWidgetItem* row, const FileRun& run) {
    const QString message = QString::fromStdString(run.message);
    // On success the row shows length and result. The result's tooltip is the run's message if
    // there is one, otherwise the result itself.
    if (run.status == deviceapi::kDeviceOk) {
        row->setText(kStatus, LoadString(strings::kStatusOk));
        row->setText(kLength, QString::number(run.length));
        row->setText(kResult, QString::fromStdString(run.result));
        row->setToolTip(kResult, message.isEmpty() ? row->text(kResult) : message);
        return;
    }
    // A status counts as stopped only after the user abandoned the call and EndsTheSession accepts
    // that status. Such a row shows "stopped" and no message.
    const bool stopped = abandoned_ && EndsTheSession(run.status);
    // Other statuses appear as 0x plus eight upper-case hex digits: status 0x1f shows as
    // 0x0000001F.
    row->setText(kStatus,
                 stopped
                     ? LoadString(strings::kStatusStopped)
                     : "0x" + QStringLiteral("%1").arg(run.status, 8, 16, QChar('0')).toUpper());
    row->setForeground(kStatus, QColor(Qt::darkRed));
    if (stopped)
        return;  // the hint above says what became of the connection
    row->setText(kResult, message);
    row->setToolTip(kResult, message);
}

void Dlg_ScriptRun::OnStop() {
    auto* stop = built_.As<QPushButton>(control::kStop);
    // First press: stop after the line in flight and relabel the button. Second press: abandon
    // that line and disable the button. In the ended state a press does nothing.
    if (state_ == State::kRunning) {
        // No further line; the one in flight may still end on its own.
        state_ = State::kStopping;
        stop->setText(LoadString(strings::kStopNowButton));
    } else if (state_ == State::kStopping && !abandoned_) {
        abandoned_ = true;
        stop->setEnabled(false);
        device_.AbandonCall();
    }
}

void Dlg_ScriptRun::EndRun() {
    // The summary's numbers are the lines that ended, the lines in the script and the failed
    // lines: with 2 of 5 run and one failure, that is (2, 5, 1).
    const bool stopped = state_ == State::kStopping;
    state_ = State::kEnded;
    auto* stop = built_.As<QPushButton>(control::kStop);
    stop->setEnabled(false);
    stop->setText(LoadString(strings::kStopButton));
    // Every status other than kDeviceOk counts as failed, stopped lines included.
    const auto failed = std::count_if(runs_.begin(), runs_.end(), [](const FileRun& run) {
        return run.status != deviceapi::kDeviceOk;
    });
    built_.As<QLabel>(control::kScriptStatus)
        ->setText(FormatString(stopped ? strings::kScriptStoppedSummary : strings::kScriptSummary,
                               static_cast<unsigned>(runs_.size()),
                               static_cast<unsigned>(script_.steps.size()),
                               static_cast<unsigned>(failed)));
}

void Dlg_ScriptRun::OnSaveAs() {
    // What trelvikctl prints for the same lines.
    QStringList lines;
    // A script with problems ran no steps, so its file holds only the problem lines and the
    // not-run notice.
    for (const ScriptProblem& problem : script_.problems)
        lines << QString::fromStdString(LineMessage(problem.line, problem.message));
    if (!script_.problems.empty())
        lines << LoadString(strings::kScriptNotRun);
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        // runs_[i] is the outcome of script_.steps[i], because steps run in order from index 0 and
        // each appends exactly one run.
        const std::size_t line = script_.steps[i].line;
        // For each line, its message and its hint come first, each only when non-empty, and then
        // the outcome line.
        for (const std::string& message : {runs_[i].message, runs_[i].hint}) {
            if (!message.empty())
                lines << QString::fromStdString(LineMessage(line, message));
        }
        lines << QString::fromStdString(OutcomeLine(line, runs_[i]));
    }
    SaveTextAs(this, lines.join('\n'));
}

}  // namespace testconsole
