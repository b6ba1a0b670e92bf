#include "manager/kestrin_manager_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <utility>

#include "manager/about_dlg.h"
#include "manager/core/find_failure.h"
#include "manager/log_dlg.h"
#include "manager/tree_updates.h"
#include "platform/ui/message_box.h"
#include "resources/manager/dialog_templates.h"
#include "resources/manager/translated.h"

namespace manager {
namespace {

int Level(const QTreeWidgetItem* item) {
    int level = 0;
    for (const QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        ++level;
    return level;
}

const QTreeWidgetItem* Ancestor(const QTreeWidgetItem* item, int level) {
    for (int l = Level(item); l > level; --l)
        item = item->parent();
    return item;
}

std::string Utf8(const QTreeWidgetItem* item) {
    return item->text(0).toStdString();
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
      treeUpdates_(new TreeUpdates(this)),
      walks_([this](std::stop_token stop) { RunWalk(std::move(stop)); }, start),
      autoRefresh_([this] { walks_.Request(); }, std::move(sleep), start) {
    setWindowIcon(icon_);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    tree_->setIconSize(QSize(8, 8));
    // The nodes are never expanded by the program: show where a node opens.
    tree_->setRootIsDecorated(true);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QTreeWidget::customContextMenuRequested, this,
            &CKestrinManagerDlg::ShowContextMenu);

    connect(treeUpdates_, &TreeUpdates::Restarted, this, &CKestrinManagerDlg::RestartTree);
    connect(treeUpdates_, &TreeUpdates::ModuleAdded, this, &CKestrinManagerDlg::AddModule);
    connect(treeUpdates_, &TreeUpdates::ConnectionAdded, this, &CKestrinManagerDlg::AddConnection);
    connect(treeUpdates_, &TreeUpdates::WalkEnded, this, &CKestrinManagerDlg::EndOfWalk);

    connect(connect_, &QPushButton::clicked, this, &CKestrinManagerDlg::OnConnect);
    connect(refresh_, &QPushButton::clicked, this, &CKestrinManagerDlg::OnRefresh);
    connect(autoBox_, &QCheckBox::clicked, this, &CKestrinManagerDlg::OnAutoRefresh);
    connect(built_.As<QPushButton>(kCancelButton), &QPushButton::clicked, this, &QDialog::reject);
    // There is no system menu here: About is on the window's context menu and F1.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &CKestrinManagerDlg::OnAbout);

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
    // the walk posts nothing after it is joined here.
    autoRefresh_.Stop();
    walks_.Stop();
}

void CKestrinManagerDlg::Message(const QString& text) {
    platform::ui::ShowMessage(this, text, UiText(StringId::kAppTitle));
}

void CKestrinManagerDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
        } else {
            OnOK();
        }
        return;
    }
    QDialog::keyPressEvent(event);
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
    if (const std::uint32_t found = service_.Find(typed.toStdString()); found != 0) {
        Message(UiText(StringId::kFindFailed) + QLatin1Char('\n') +
                QString::fromStdString(FindFailureReason(found, service_.Target())));
        ResetToIdle();
        return;
    }
    std::uint32_t handle = handle_;
    const std::uint32_t status = service_.Open(&handle, 1);
    handle_ = handle;
    if (status != 0) {
        Message(UiText(StringId::kOpenFailed));
        ResetToIdle();
        return;
    }
    tree_->clear();
    rootItem_ = new QTreeWidgetItem(tree_, QStringList{UiText(StringId::kRootNode)});
    rootItem_->setIcon(0, images_[0]);
    moduleItems_.fill(nullptr);
    autoBox_->setEnabled(false);
    refresh_->setEnabled(false);
    RequestWalk();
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
        const auto seconds = AcceptRefreshInterval(interval_->text().toStdString());
        if (!seconds) {
            Message(UiText(StringId::kIntervalTooShort));
            autoBox_->setChecked(false);
            return;
        }
        autoRefresh_.SetInterval(*seconds);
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
    if (Walk(service_, handle_, *table_, *treeUpdates_, std::move(stop)))
        treeUpdates_->EndWalk();
}

QTreeWidgetItem* CKestrinManagerDlg::MakeItem(const TreeNode& node) const {
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(node.text)});
    item->setIcon(0, images_[node.image == kImageLeaf ? 1 : 0]);
    for (const TreeNode& child : node.children)
        item->addChild(MakeItem(child));
    return item;
}

void CKestrinManagerDlg::RestartTree(const TreeNode& root) {
    tree_->clear();
    moduleItems_.fill(nullptr);
    rootItem_ = MakeItem(root);
    tree_->addTopLevelItem(rootItem_);
}

void CKestrinManagerDlg::AddModule(int module, const TreeNode& node) {
    if (rootItem_) {
        moduleItems_[module] = MakeItem(node);
        rootItem_->addChild(moduleItems_[module]);
    }
}

void CKestrinManagerDlg::AddConnection(int module, const TreeNode& node) {
    // A connect may have emptied the tree while this walk ran.
    if (moduleItems_[module])
        moduleItems_[module]->addChild(MakeItem(node));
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
    menu->addAction(UiText(StringId::kRefresh))->setData(kRefreshCommand);
    QAction* disconnect = menu->addAction(UiText(StringId::kForceDisconnect));
    disconnect->setData(kForceDisconnectCommand);
    disconnect->setEnabled(false);
    target_ = DisconnectTarget{};

    const int level = Level(item);
    const bool hasChildren = item->childCount() > 0;
    if (level == 4 && !hasChildren) {
        const QTreeWidgetItem* connection = Ancestor(item, 2);
        if (connection->childCount() > 0) {
            target_.module = ModuleNumberFromText(Utf8(Ancestor(item, 1)));
            target_.adapterAddress = AdapterAddressFromText(Utf8(connection->child(0)));
            target_.processId = static_cast<std::uint32_t>(ReadDecimal(Utf8(item)));
            disconnect->setEnabled(true);
        }
    } else if (level == 2 && hasChildren &&
               item->text(0).contains(UiText(StringId::kConnectionMarker))) {
        target_.module = ModuleNumberFromText(Utf8(item->parent()));
        target_.adapterAddress = AdapterAddressFromText(Utf8(item->child(0)));
        target_.processId = 0;
        disconnect->setEnabled(true);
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
}

void CKestrinManagerDlg::OnForceDisconnect() {
    if (!credentials_.remember) {
        CLogDlg login(credentials_, this);
        if (login.exec() != CLogDlg::kAccepted)
            return;
    }
    const keyclient::DeleteOutcome outcome =
        service_.DeleteConnection(handle_, target_, credentials_);
    if (outcome.Deleted()) {
        Message(UiText(StringId::kDeleted));
        RequestWalk();
    } else if (outcome.BadLogin()) {
        Message(UiText(StringId::kBadLogin));
    }
}

}  // namespace manager
