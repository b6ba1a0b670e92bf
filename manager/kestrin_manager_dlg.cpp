#include "manager/kestrin_manager_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QShortcut>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <optional>
#include <utility>

#include "manager/about_dlg.h"
#include "manager/core/auto_refresh.h"
#include "manager/core/find_failure.h"
#include "manager/core/session_output.h"
#include "manager/core/tree_output.h"
#include "manager/core/tree_search.h"
#include "manager/log_dlg.h"
#include "manager/service_calls.h"
#include "manager/tree_items.h"
#include "manager/tree_updates.h"
#include "platform/ui/message_box.h"
#include "resources/manager/dialog_templates.h"
#include "resources/manager/translated.h"

namespace manager {
namespace {

std::string Utf8(const QTreeWidgetItem* item) {
    return item->text(0).toStdString();
}

bool Matches(const QTreeWidgetItem* item, const TreeSearch& search, const QString& text) {
    if (item->text(0) != text || item->childCount() > 0)
        return false;
    if (search.leaf == TreeSearch::kAddress)
        return item->parent() && IsConnectionNode(item->parent()) &&
               item->parent()->child(0) == item;
    return Level(item) == 4;
}

// The first match after `from` in the order the tree lists its nodes,
// starting over at the top; `from` itself comes last.
QTreeWidgetItem* NextMatch(QTreeWidget* tree, QTreeWidgetItem* from, const TreeSearch& search) {
    const QString text = QString::fromStdString(search.text);
    if (from) {
        QTreeWidgetItemIterator it(from);
        for (++it; *it; ++it) {
            if (Matches(*it, search, text))
                return *it;
        }
    }
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (Matches(*it, search, text))
            return *it;
        if (*it == from)
            break;
    }
    return nullptr;
}

}  // namespace

CKestrinManagerDlg::CKestrinManagerDlg(KeyService& service, QWidget* parent,
                                       AutoRefresh::SleepFn sleep, ThreadStart start)
    : QDialog(parent),
      service_(service),
      built_(this, MainTemplate()),
      icon_(QString::fromLatin1(kIcon128)),
      tree_(built_.As<QTreeWidget>(kTree)),
      images_{QIcon(QString::fromLatin1(kIcon131)), QIcon(QString::fromLatin1(kIcon132))},
      vendorId_(built_.As<QLineEdit>(kVendorIdEdit)),
      connect_(built_.As<QPushButton>(kConnectButton)),
      autoBox_(built_.As<QCheckBox>(kAutoRefreshBox)),
      interval_(built_.As<QLineEdit>(kIntervalEdit)),
      refresh_(built_.As<QPushButton>(kRefreshButton)),
      find_(built_.As<QLineEdit>(kFindEdit)),
      findStatus_(built_.As<QLabel>(kFindStatus)),
      progressRoom_(built_.Control(kWalkProgress)),
      progress_(new QProgressBar(progressRoom_)),
      walkStatus_(built_.As<QLabel>(kWalkStatus)),
      treeUpdates_(new TreeUpdates(this)),
      calls_(new ServiceCalls(this)),
      memory_(tree_),
      walks_([this](std::stop_token stop) { RunWalk(std::move(stop)); }, start),
      autoRefresh_([this] { walks_.Request(); }, std::move(sleep), start) {
    setWindowIcon(icon_);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    tree_->setIconSize(QSize(8, 8));
    // The user opens the nodes: show where each one opens.
    tree_->setRootIsDecorated(true);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Every row is one line of text beside an image of the same size: the
    // view need not measure each of the thousands a heavy key brings.
    tree_->setUniformRowHeights(true);
    connect(tree_, &QTreeWidget::customContextMenuRequested, this,
            &CKestrinManagerDlg::ShowContextMenu);

    bold_ = tree_->font();
    bold_.setBold(true);
    progress_->setGeometry(progressRoom_->rect());
    progress_->setRange(0, kModuleCount);
    progress_->setFormat(UiText(StringId::kWalkProgress));

    connect(treeUpdates_, &TreeUpdates::Restarted, this, &CKestrinManagerDlg::RestartTree);
    connect(treeUpdates_, &TreeUpdates::ModuleAdded, this, &CKestrinManagerDlg::AddModule);
    connect(treeUpdates_, &TreeUpdates::ConnectionAdded, this, &CKestrinManagerDlg::AddConnection);
    connect(treeUpdates_, &TreeUpdates::ModulesAsked, this, &CKestrinManagerDlg::ShowProgress);
    connect(treeUpdates_, &TreeUpdates::WalkEnded, this, &CKestrinManagerDlg::OnWalkEnded);
    treeUpdates_->Accept(connection_.generation);
    connect(calls_, &ServiceCalls::BusyChanged, this, &CKestrinManagerDlg::ShowBusy);

    connect(connect_, &QPushButton::clicked, this, &CKestrinManagerDlg::OnConnect);
    connect(refresh_, &QPushButton::clicked, this, &CKestrinManagerDlg::OnRefresh);
    connect(autoBox_, &QCheckBox::clicked, this, &CKestrinManagerDlg::OnAutoRefresh);
    connect(built_.As<QPushButton>(kCancelButton), &QPushButton::clicked, this, &QDialog::reject);
    // There is no system menu here: About is on the window's context menu and F1.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &CKestrinManagerDlg::OnAbout);
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this,
            &CKestrinManagerDlg::OnFind);
    connect(new QShortcut(QKeySequence::FindNext, this), &QShortcut::activated, this,
            &CKestrinManagerDlg::OnFindNext);
    // Only where the tree has the focus: the edits copy their own text.
    connect(new QShortcut(QKeySequence::Copy, tree_, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, &CKestrinManagerDlg::OnCopy);

    autoBox_->setEnabled(false);
    interval_->setEnabled(false);
    refresh_->setEnabled(false);
    vendorId_->setText(QStringLiteral("00000000"));
    vendorId_->selectAll();
    vendorId_->setFocus();

    autoRefresh_.Start();
}

CKestrinManagerDlg::~CKestrinManagerDlg() {
    // The stop ends the query in flight at once, whatever the service does;
    // the walk and the call post nothing after they are joined here.
    calls_->Stop();
    autoRefresh_.Stop();
    walks_.Stop();
}

void CKestrinManagerDlg::Message(const QString& text) {
    platform::ui::ShowMessage(this, text, UiText(StringId::kAppTitle));
}

void CKestrinManagerDlg::keyPressEvent(QKeyEvent* event) {
    // Escape closes the find box first, wherever the focus is; only then
    // the program.
    if (event->key() == Qt::Key_Escape && find_->isVisible()) {
        CloseFind();
        return;
    }
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter acts where the focus is: the connect button is the default only
    // for the VendorID box, so that Enter elsewhere never drops the key.
    QWidget* focus = focusWidget();
    if (auto* button = qobject_cast<QPushButton*>(focus)) {
        button->click();
    } else if (focus == vendorId_) {
        OnOK();
    } else if (focus == find_) {
        OnFindNext();
    } else if (focus == tree_) {
        if (QTreeWidgetItem* item = tree_->currentItem())
            item->setExpanded(!item->isExpanded());
    } else if (focus == interval_) {
        // As ticking the box does: the interval is checked and applied.
        if (autoBox_->isEnabled() && !autoBox_->isChecked())
            autoBox_->click();
    }
}

void CKestrinManagerDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    connect(menu.addAction(UiText(StringId::kAboutMenu)), &QAction::triggered, this,
            &CKestrinManagerDlg::OnAbout);
    menu.exec(event->globalPos());
}

void CKestrinManagerDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CKestrinManagerDlg::OnOK() {
    OnConnect();
}

void CKestrinManagerDlg::ResetToIdle() {
    connect_->setText(UiText(StringId::kConnect));
    vendorId_->setEnabled(true);
    autoRefresh_.SetFlag(false);
    autoBox_->setChecked(false);
    interval_->setEnabled(true);
    connected_ = 0;
}

void CKestrinManagerDlg::OnConnect() {
    if (calls_->Busy())
        return;  // Enter while a call runs
    if (connected_ == 1) {
        ResetToIdle();
        return;
    }
    connect_->setText(UiText(StringId::kConnectOther));
    vendorId_->setEnabled(false);
    connected_ = 1;

    const QString typed = vendorId_->text();
    if (typed.isEmpty()) {
        Message(UiText(StringId::kEnterVendorId));
        ResetToIdle();
        vendorId_->setFocus();
        return;
    }
    // The walk of the key before goes no further, whatever this connect
    // comes to.
    const bool cut = SuspendWalks();
    const std::string vendorId = typed.toStdString();
    calls_->Run(
        [this, vendorId, handle = connection_.handle](std::stop_token stop) {
            return FindAndOpen(vendorId, handle, std::move(stop));
        },
        [this, cut, vendorId](const Opened& opened) { OnConnected(opened, cut, vendorId); });
}

CKestrinManagerDlg::Opened CKestrinManagerDlg::FindAndOpen(const std::string& vendorId,
                                                           std::uint32_t handle,
                                                           std::stop_token stop) {
    Opened opened;
    opened.found = service_.Find(vendorId, stop);
    if (opened.found != 0) {
        opened.findFailure = FindFailureReason(opened.found, service_.LastFind());
        return opened;
    }
    opened.handle = handle;
    opened.status = service_.Open(&opened.handle, 1, std::move(stop));
    return opened;
}

void CKestrinManagerDlg::OnConnected(const Opened& opened, bool cut, const std::string& vendorId) {
    if (opened.found != 0) {
        // The library still talks to the service of the key before.
        EndCutWalk(cut);
        Message(UiText(StringId::kFindFailed) + QLatin1Char('\n') +
                QString::fromStdString(opened.findFailure));
        ResetToIdle();
        ResumeWalks();
        return;
    }
    // From here on every request goes to the service that answered: nothing
    // of the key before is kept, not even on a failed open.
    ForgetKey();
    {
        std::lock_guard lock(connectionLock_);
        connection_.handle = opened.handle;
    }
    if (opened.status != 0) {
        EndCutWalk(cut);
        Message(UiText(StringId::kOpenFailed));
        ResetToIdle();
        ResumeWalks();
        return;
    }
    connectedVendorId_ = vendorId;
    rootItem_ = new QTreeWidgetItem(tree_, QStringList{UiText(StringId::kRootNode)});
    rootItem_->setIcon(0, images_[0]);
    autoBox_->setEnabled(false);
    refresh_->setEnabled(false);
    RequestWalk();
    ResumeWalks();
}

bool CKestrinManagerDlg::SuspendWalks() {
    const bool cut = walks_.Suspend();
    std::lock_guard lock(connectionLock_);
    ++connection_.generation;
    treeUpdates_->Accept(connection_.generation);
    return cut;
}

void CKestrinManagerDlg::EndCutWalk(bool cut) {
    if (walkShowing_)
        ShowLastCompleteTree();
    if (cut)
        EndOfWalk();
}

void CKestrinManagerDlg::ResumeWalks() {
    if (!walks_.Resume())
        EndOfWalk();
}

void CKestrinManagerDlg::ForgetKey() {
    memory_.Forget();
    news_.Forget();
    tree_->clear();
    rootItem_ = nullptr;
    moduleItems_.fill(nullptr);
    building_ = {};
    lastComplete_ = {};
    haveComplete_ = false;
    reopened_ = false;
    walkShowing_ = false;
    tree_->unsetCursor();
    SetStatus({});
}

void CKestrinManagerDlg::Reopen(const QString& why) {
    reopened_ = true;
    EndCutWalk(SuspendWalks());
    calls_->Run([this, vendorId = connectedVendorId_](
                    std::stop_token stop) { return FindAndOpen(vendorId, 0, std::move(stop)); },
                [this, why](const Opened& opened) { OnReopened(opened, why); });
}

void CKestrinManagerDlg::OnReopened(const Opened& opened, const QString& why) {
    QString failure;
    if (opened.found != 0) {
        failure = QString::fromStdString(opened.findFailure);
    } else if (opened.status != 0) {
        failure = UiText(StringId::kOpenFailed);
    }
    if (failure.isEmpty()) {
        {
            std::lock_guard lock(connectionLock_);
            connection_.handle = opened.handle;
        }
        SetStatus(why + QLatin1Char('\n') + UiText(StringId::kKeyReopened));
        RequestWalk();
    } else {
        SetStatus(why + QLatin1Char('\n') +
                  QString::fromStdString(
                      FormatString(StringId::kReopenFailed, failure.toStdString().c_str())));
    }
    ResumeWalks();
}

void CKestrinManagerDlg::RequestWalk() {
    // A walk the system has no thread for is not reported; the controls come
    // back as after a walk, so that the next refresh can try again.
    if (!walks_.Request())
        EndOfWalk();
}

void CKestrinManagerDlg::OnRefresh() {
    RequestWalk();
}

void CKestrinManagerDlg::OnAutoRefresh() {
    if (autoBox_->isChecked()) {
        const IntervalReading interval = ReadRefreshInterval(interval_->text().toStdString());
        if (interval.check != IntervalReading::kAccepted) {
            Message(interval.check == IntervalReading::kTooLong
                        ? QString::fromStdString(
                              FormatString(StringId::kIntervalTooLong, kMaxRefreshSeconds))
                        : UiText(StringId::kIntervalTooShort));
            autoBox_->setChecked(false);
            return;
        }
        autoRefresh_.SetInterval(interval.seconds);
        autoRefresh_.SetFlag(true);
        // In case the system had no thread for it at start-up.
        autoRefresh_.Start();
        interval_->setEnabled(false);
        refresh_->setEnabled(false);
    } else {
        autoRefresh_.SetFlag(false);
        interval_->setEnabled(true);
        refresh_->setEnabled(true);
    }
}

void CKestrinManagerDlg::RunWalk(std::stop_token stop) {
    Connection walked;
    {
        std::lock_guard lock(connectionLock_);
        walked = connection_;
    }
    TreeUpdates::Poster sink(*treeUpdates_, walked.generation);
    const WalkOutcome outcome = Walk(service_, walked.handle, *table_, sink, std::move(stop));
    if (outcome.kind != WalkOutcome::kStopped)
        sink.EndWalk(outcome);
}

QTreeWidgetItem* CKestrinManagerDlg::MakeItem(const TreeNode& node) const {
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(node.text)});
    item->setIcon(0, images_[node.image == kImageLeaf ? 1 : 0]);
    for (const TreeNode& child : node.children)
        item->addChild(MakeItem(child));
    return item;
}

void CKestrinManagerDlg::RestartTree(const TreeNode& root) {
    memory_.Remember();
    news_.StartWalk();
    tree_->clear();
    moduleItems_.fill(nullptr);
    building_ = {root, {}, {}, {}};
    rootItem_ = MakeItem(root);
    tree_->addTopLevelItem(rootItem_);
    memory_.Restore(rootItem_);
    ShowProgress(0);
    walkShowing_ = true;
    ShowWalkState();
    tree_->setCursor(Qt::BusyCursor);
}

void CKestrinManagerDlg::AddModule(int module, const TreeNode& node) {
    if (rootItem_) {
        moduleItems_[module] = MakeItem(node);
        rootItem_->addChild(moduleItems_[module]);
        memory_.Restore(moduleItems_[module]);
        building_.modules.emplace_back(module, node);
    }
}

void CKestrinManagerDlg::AddConnection(const SessionRow& row, const TreeNode& node) {
    if (!moduleItems_[row.module])
        return;
    building_.connections.push_back({row, news_.Add(row)});
    AddConnectionItem(building_.connections.back(), node);
}

void CKestrinManagerDlg::AddConnectionItem(const ShownConnection& shown, const TreeNode& node) {
    QTreeWidgetItem* item = MakeItem(node);
    if (shown.news.connection)
        item->setFont(0, bold_);
    QTreeWidgetItem* processes = item->child(item->childCount() - 1);
    for (int i = 0; i < processes->childCount(); ++i) {
        if (shown.news.processes[static_cast<std::size_t>(i)])
            processes->child(i)->setFont(0, bold_);
    }
    moduleItems_[shown.row.module]->addChild(item);
    memory_.Restore(item);
}

void CKestrinManagerDlg::ShowProgress(int modulesDone) {
    progress_->setValue(modulesDone);
}

void CKestrinManagerDlg::OnWalkEnded(const WalkOutcome& outcome) {
    walkShowing_ = false;
    tree_->unsetCursor();
    if (outcome.kind == WalkOutcome::kComplete) {
        memory_.Finish();
        news_.EndWalk();
        building_.read = QTime::currentTime();
        lastComplete_ = std::move(building_);
        building_ = {};
        haveComplete_ = true;
        // The line that says the key was opened again stays until the walk
        // after the one it started.
        if (!std::exchange(reopened_, false))
            SetStatus({});
        ShowWalkState();
        EndOfWalk();
        return;
    }
    // What a failed walk read is not the key: the tree keeps the last
    // complete one, and what is new is still measured against it.
    ShowLastCompleteTree();
    const QString why = QString::fromStdString(WalkFailureReason(outcome));
    QString status = UiText(StringId::kWalkFailed) + QLatin1Char('\n') + why;
    if (haveComplete_) {
        status +=
            QLatin1Char('\n') +
            QString::fromStdString(FormatString(
                StringId::kShownTreeFrom,
                lastComplete_.read.toString(QStringLiteral("HH:mm:ss")).toStdString().c_str()));
    }
    SetStatus(status);
    EndOfWalk();
    // A service that has restarted no longer knows the handle: the key is
    // opened again, once, as the user would, while the user still has it
    // connected.
    // (Not while a force disconnect runs: the walk after it, refused too,
    // comes back here.)
    if (outcome.kind == WalkOutcome::kRefused && connected_ == 1 && !reopened_ && !calls_->Busy()) {
        Reopen(why);
    }
}

void CKestrinManagerDlg::ShowLastCompleteTree() {
    walkShowing_ = false;
    tree_->unsetCursor();
    memory_.Remember();
    tree_->clear();
    moduleItems_.fill(nullptr);
    building_ = {};
    if (!haveComplete_)
        lastComplete_ = {{Tr(StringId::kRootNode), kImageBranch, {}}, {}, {}, {}};
    rootItem_ = MakeItem(lastComplete_.root);
    tree_->addTopLevelItem(rootItem_);
    memory_.Restore(rootItem_);
    for (const auto& [module, node] : lastComplete_.modules) {
        moduleItems_[module] = MakeItem(node);
        rootItem_->addChild(moduleItems_[module]);
        memory_.Restore(moduleItems_[module]);
    }
    for (const ShownConnection& connection : lastComplete_.connections)
        AddConnectionItem(connection, ConnectionNode(connection.row));
    memory_.Finish();
    ShowWalkState();
}

void CKestrinManagerDlg::SetStatus(const QString& text) {
    status_ = text;
    walkStatus_->setText(text);
    ShowWalkState();
}

void CKestrinManagerDlg::ShowWalkState() {
    progressRoom_->setVisible(walkShowing_);
    // The find box, while it is open, has the room.
    walkStatus_->setVisible(!walkShowing_ && !status_.isEmpty() && !find_->isVisibleTo(this));
}

void CKestrinManagerDlg::ShowBusy(bool busy) {
    // What a call's end changes it changes after this: the controls come
    // back as they were, and then as its result has them.
    const std::array<QWidget*, 4> controls{connect_, autoBox_, interval_, refresh_};
    if (busy) {
        setCursor(Qt::BusyCursor);
        // The focus leaves a control that goes off for the tree, where Enter
        // does nothing meanwhile, not for the next button in turn.
        focusBeforeCall_ = focusWidget();
        if (std::find(controls.begin(), controls.end(), focusWidget()) != controls.end())
            tree_->setFocus();
        for (std::size_t i = 0; i < controls.size(); ++i) {
            enabledBeforeCall_[i] = controls[i]->isEnabled();
            controls[i]->setEnabled(false);
        }
        return;
    }
    unsetCursor();
    for (std::size_t i = 0; i < controls.size(); ++i)
        controls[i]->setEnabled(enabledBeforeCall_[i]);
    if (focusBeforeCall_ && focusBeforeCall_->isEnabled() && focusWidget() == tree_)
        focusBeforeCall_->setFocus();
}

void CKestrinManagerDlg::EndOfWalk() {
    if (autoRefresh_.Flag())
        return;
    autoBox_->setEnabled(true);
    refresh_->setEnabled(true);
    interval_->setEnabled(true);
}

std::unique_ptr<QMenu> CKestrinManagerDlg::PrepareContextMenu(const QPoint& pos) {
    QTreeWidgetItem* item = tree_->itemAt(pos);
    if (item) {
        tree_->setCurrentItem(item);
    } else {
        item = tree_->currentItem();
    }
    if (!item)
        return nullptr;

    auto menu = std::make_unique<QMenu>(this);
    QAction* refresh = menu->addAction(UiText(StringId::kRefresh));
    refresh->setData(kRefreshCommand);
    refresh->setEnabled(!calls_->Busy());
    QAction* disconnect = menu->addAction(UiText(StringId::kForceDisconnect));
    disconnect->setData(kForceDisconnectCommand);
    disconnect->setEnabled(false);
    menu->addSeparator();
    menu->addAction(UiText(StringId::kExport))->setData(kExportCommand);
    target_ = DisconnectTarget{};
    targetGeneration_ = connection_.generation;

    if (Level(item) == 4 && item->childCount() == 0) {
        const QTreeWidgetItem* connection = Ancestor(item, 2);
        if (connection->childCount() > 0) {
            target_.module = ModuleNumberFromText(Utf8(Ancestor(item, 1)));
            target_.adapterAddress = AdapterAddressFromText(Utf8(connection->child(0)));
            target_.processId = static_cast<std::uint32_t>(ReadDecimal(Utf8(item)));
            disconnect->setEnabled(!calls_->Busy());
        }
    } else if (IsConnectionNode(item)) {
        target_.module = ModuleNumberFromText(Utf8(item->parent()));
        target_.adapterAddress = AdapterAddressFromText(Utf8(item->child(0)));
        target_.processId = 0;
        disconnect->setEnabled(!calls_->Busy());
    }
    return menu;
}

void CKestrinManagerDlg::ShowContextMenu(const QPoint& pos) {
    std::unique_ptr<QMenu> menu = PrepareContextMenu(pos);
    if (!menu)
        return;
    if (QAction* chosen = menu->exec(QCursor::pos()))
        OnMenuCommand(chosen->data().toInt());
}

void CKestrinManagerDlg::OnMenuCommand(int command) {
    if (command == kRefreshCommand)
        OnRefresh();
    if (command == kForceDisconnectCommand)
        OnForceDisconnect();
    if (command == kExportCommand)
        OnExport();
}

void CKestrinManagerDlg::OnForceDisconnect() {
    if (!credentials_.remember) {
        CLogDlg login(credentials_, this);
        if (login.exec() != CLogDlg::kAccepted)
            return;
    }
    // The key may have been opened again while the menu or the login was
    // up: a target read from the tree before goes with no other handle.
    if (targetGeneration_ != connection_.generation) {
        Message(UiText(StringId::kTargetChanged));
        return;
    }
    // The credentials are read on the call's thread: nothing changes them
    // while it runs, as the login comes up only from here.
    calls_->Run(
        [this, handle = connection_.handle, target = target_](std::stop_token stop) {
            return service_.DeleteConnection(handle, target, credentials_, std::move(stop));
        },
        [this](const keyclient::DeleteOutcome& outcome) { OnDisconnected(outcome); });
}

void CKestrinManagerDlg::OnDisconnected(const keyclient::DeleteOutcome& outcome) {
    if (outcome.Deleted()) {
        Message(UiText(StringId::kDeleted));
        RequestWalk();
    } else if (outcome.BadLogin()) {
        // Credentials the service refused are not sent again: the next
        // force disconnect asks for them.
        credentials_.Wipe();
        credentials_.remember = 0;
        Message(UiText(StringId::kBadLogin));
    }
}

void CKestrinManagerDlg::OnExport() {
    // Only a complete walk is exported: the one coming in is a part of the key.
    if (!haveComplete_) {
        Message(UiText(StringId::kNothingToExport));
        return;
    }
    const QString csv = UiText(StringId::kCsvFiles);
    const QString json = UiText(StringId::kJsonFiles);
    // Qt's own dialog: the same on every desktop, and in the program's language.
    QFileDialog dialog(this, UiText(StringId::kExportTitle));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({csv, json});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, json](const QString& filter) {
        dialog.setDefaultSuffix(filter == json ? QStringLiteral("json") : QStringLiteral("csv"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    // A name's own suffix decides; a name without one takes the chosen type's.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool asJson = suffix == QStringLiteral("json") ||
                        (suffix != QStringLiteral("csv") && dialog.selectedNameFilter() == json);
    std::vector<SessionRow> rows;
    rows.reserve(lastComplete_.connections.size());
    for (const ShownConnection& connection : lastComplete_.connections)
        rows.push_back(connection.row);
    const std::string text = asJson ? SessionsToJson(rows) : SessionsToCsv(rows);
    QSaveFile file(path);
    const auto size = static_cast<qint64>(text.size());
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), size) != size ||
        !file.commit()) {
        Message(
            QString::fromStdString(FormatString(StringId::kExportFailed, path.toStdString().c_str(),
                                                file.errorString().toStdString().c_str())));
    }
}

void CKestrinManagerDlg::OnCopy() {
    if (const QTreeWidgetItem* item = tree_->currentItem())
        QApplication::clipboard()->setText(QString::fromStdString(TreeToText(TextsOf(item))));
}

void CKestrinManagerDlg::ShowFindBox(bool shown) {
    for (int id : {kFindLabel, kFindEdit, kFindStatus})
        built_.Control(id)->setVisible(shown);
    ShowWalkState();
}

void CKestrinManagerDlg::OnFind() {
    ShowFindBox(true);
    find_->setFocus();
    find_->selectAll();
}

void CKestrinManagerDlg::CloseFind() {
    ShowFindBox(false);
    tree_->setFocus();
}

void CKestrinManagerDlg::OnFindNext() {
    if (!find_->isVisible() || find_->text().isEmpty()) {
        OnFind();
        return;
    }
    const std::optional<TreeSearch> search = ParseTreeSearch(find_->text().toStdString());
    if (!search) {
        findStatus_->setText(UiText(StringId::kFindWhat));
        return;
    }
    QTreeWidgetItem* match = NextMatch(tree_, tree_->currentItem(), *search);
    if (!match) {
        findStatus_->setText(UiText(StringId::kNotFound));
        return;
    }
    findStatus_->clear();
    for (QTreeWidgetItem* p = match->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree_->setCurrentItem(match);
    tree_->scrollToItem(match);
}

}  // namespace manager
