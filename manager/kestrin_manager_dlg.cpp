#include "manager/kestrin_manager_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <utility>

#include "manager/about_dlg.h"
#include "manager/core/find_failure.h"
#include "manager/core/node_text.h"
#include "manager/log_dlg.h"
#include "manager/tree_updates.h"
#include "platform/ui/message_box.h"
#include "resources/manager/dialog_templates.h"
#include "resources/manager/string_table.h"

// The pictures live in a static library: register them before use.
static void InitResources() {
    Q_INIT_RESOURCE(manager);
}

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
      service_((InitResources(), service)),
      built_(this, MainTemplate()),
      icon_(QStringLiteral(":/manager/icon128.png")),
      tree_(built_.As<QTreeWidget>(id::kTree)),
      images_{QIcon(QStringLiteral(":/manager/icon131.png")),
              QIcon(QStringLiteral(":/manager/icon132.png"))},
      vendor_id_(built_.As<QLineEdit>(id::kVendorId)),
      connect_(built_.As<QPushButton>(id::kConnect)),
      auto_box_(built_.As<QCheckBox>(id::kAutoRefresh)),
      interval_(built_.As<QLineEdit>(id::kInterval)),
      refresh_(built_.As<QPushButton>(id::kRefresh)),
      tree_updates_(new TreeUpdates(
          [this](const std::vector<TreeChange>& changes) { ApplyTreeChanges(changes); }, this)),
      walks_([this](std::stop_token stop) { RunWalk(std::move(stop)); }, start),
      auto_refresh_([this] { walks_.Request(); }, std::move(sleep), start) {
    setWindowIcon(icon_);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    tree_->setIconSize(QSize(8, 8));
    // The nodes are never expanded by the program: show where a node opens.
    tree_->setRootIsDecorated(true);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QTreeWidget::customContextMenuRequested, this,
            &CKestrinManagerDlg::ShowContextMenu);

    connect(connect_, &QPushButton::clicked, this, &CKestrinManagerDlg::OnConnect);
    connect(refresh_, &QPushButton::clicked, this, &CKestrinManagerDlg::OnRefresh);
    connect(auto_box_, &QCheckBox::clicked, this, &CKestrinManagerDlg::OnAutoRefresh);
    connect(built_.As<QPushButton>(id::kCancel), &QPushButton::clicked, this, &QDialog::reject);
    // There is no system menu here: About is on the window's context menu and F1.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, this,
            &CKestrinManagerDlg::OnAbout);

    auto_box_->setEnabled(false);
    interval_->setEnabled(false);
    refresh_->setEnabled(false);
    vendor_id_->setText(QStringLiteral("00000000"));
    vendor_id_->selectAll();
    vendor_id_->setFocus();

    auto_refresh_.Start();
}

CKestrinManagerDlg::~CKestrinManagerDlg() {
    // The stop ends the query in flight at once, whatever the service does;
    // the walk posts nothing after it is joined here.
    auto_refresh_.Stop();
    walks_.Stop();
}

void CKestrinManagerDlg::Message(const QString& text) {
    platform::ui::ShowMessage(this, text, QString::fromUtf8(strings::kAppName));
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
    connect(menu.addAction(QString::fromUtf8(strings::kAboutMenu)), &QAction::triggered, this,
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
    connect_->setText(QString::fromUtf8(strings::kConnect));
    vendor_id_->setEnabled(true);
    auto_refresh_.SetFlag(false);
    auto_box_->setChecked(false);
    interval_->setEnabled(true);
    connected_ = 0;
}

void CKestrinManagerDlg::OnConnect() {
    if (connected_ == 1) {
        ResetToIdle();
        return;
    }
    connect_->setText(QString::fromUtf8(strings::kConnectOther));
    vendor_id_->setEnabled(false);
    connected_ = 1;

    const QString typed = vendor_id_->text();
    if (typed.isEmpty()) {
        Message(QString::fromUtf8(strings::kEnterVendorId));
        ResetToIdle();
        vendor_id_->setFocus();
        return;
    }
    if (const std::uint32_t found = service_.Find(typed.toStdString()); found != 0) {
        Message(QString::fromUtf8(strings::kFindFailed) + QLatin1Char('\n') +
                QString::fromStdString(FindFailureReason(found, service_.Target())));
        ResetToIdle();
        return;
    }
    std::uint32_t handle = handle_;
    const std::uint32_t status = service_.Open(&handle, 1);
    handle_ = handle;
    if (status != 0) {
        Message(QString::fromUtf8(strings::kOpenFailed));
        ResetToIdle();
        return;
    }
    tree_->clear();
    root_item_ = new QTreeWidgetItem(tree_, QStringList{QString::fromUtf8(text::kRoot)});
    root_item_->setIcon(0, images_[0]);
    module_items_.fill(nullptr);
    auto_box_->setEnabled(false);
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
    if (auto_box_->isChecked()) {
        const auto seconds = AcceptRefreshInterval(interval_->text().toStdString());
        if (!seconds) {
            Message(QString::fromUtf8(strings::kIntervalTooShort));
            auto_box_->setChecked(false);
            return;
        }
        auto_refresh_.SetInterval(*seconds);
        auto_refresh_.SetFlag(true);
        // In case the system had no thread for it at start-up.
        auto_refresh_.Start();
        interval_->setEnabled(false);
        refresh_->setEnabled(false);
    } else {
        auto_refresh_.SetFlag(false);
        interval_->setEnabled(true);
        refresh_->setEnabled(true);
    }
}

void CKestrinManagerDlg::RunWalk(std::stop_token stop) {
    if (Walk(service_, handle_, *table_, *tree_updates_, std::move(stop)))
        tree_updates_->WalkEnded();
}

QTreeWidgetItem* CKestrinManagerDlg::MakeItem(const TreeNode& node) const {
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(node.text)});
    item->setIcon(0, images_[node.image == kImageLeaf ? 1 : 0]);
    for (const TreeNode& child : node.children)
        item->addChild(MakeItem(child));
    return item;
}

void CKestrinManagerDlg::ApplyTreeChanges(const std::vector<TreeChange>& changes) {
    for (const TreeChange& change : changes) {
        switch (change.kind) {
            case TreeChange::kRestart:
                tree_->clear();
                module_items_.fill(nullptr);
                root_item_ = MakeItem(change.node);
                tree_->addTopLevelItem(root_item_);
                break;
            case TreeChange::kModule:
                if (root_item_) {
                    module_items_[change.module] = MakeItem(change.node);
                    root_item_->addChild(module_items_[change.module]);
                }
                break;
            case TreeChange::kConnection:
                // A connect may have emptied the tree while this walk ran.
                if (module_items_[change.module])
                    module_items_[change.module]->addChild(MakeItem(change.node));
                break;
            case TreeChange::kWalkEnded:
                EndOfWalk();
                break;
        }
    }
}

void CKestrinManagerDlg::EndOfWalk() {
    if (auto_refresh_.Flag())
        return;
    auto_box_->setEnabled(true);
    refresh_->setEnabled(true);
    interval_->setEnabled(true);
}

void CKestrinManagerDlg::WaitForWalks() {
    // The timer only makes sure the loop notices the walk's end.
    QEventLoop loop;
    QTimer tick;
    tick.start(5);
    while (walks_.Busy())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    tree_updates_->Flush();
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
    menu->addAction(QString::fromUtf8(strings::kMenuRefresh))->setData(id::kMenuRefresh);
    QAction* disconnect = menu->addAction(QString::fromUtf8(strings::kMenuForceDisconnect));
    disconnect->setData(id::kMenuForceDisconnect);
    disconnect->setEnabled(false);
    target_ = DisconnectTarget{};

    const int level = Level(item);
    const bool has_children = item->childCount() > 0;
    if (level == 4 && !has_children) {
        const QTreeWidgetItem* connection = Ancestor(item, 2);
        if (connection->childCount() > 0) {
            target_.module = ModuleNumberFromText(Utf8(Ancestor(item, 1)));
            target_.adapter_address = AdapterAddressFromText(Utf8(connection->child(0)));
            target_.process_id = static_cast<std::uint32_t>(ReadDecimal(Utf8(item)));
            disconnect->setEnabled(true);
        }
    } else if (level == 2 && has_children &&
               item->text(0).contains(QString::fromUtf8(text::kConnectionMarker))) {
        target_.module = ModuleNumberFromText(Utf8(item->parent()));
        target_.adapter_address = AdapterAddressFromText(Utf8(item->child(0)));
        target_.process_id = 0;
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
    if (command == id::kMenuRefresh)
        OnRefresh();
    if (command == id::kMenuForceDisconnect)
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
        Message(QString::fromUtf8(strings::kDeleted));
        RequestWalk();
    } else if (outcome.BadLogin()) {
        Message(QString::fromUtf8(strings::kBadLogin));
    }
}

}  // namespace manager
