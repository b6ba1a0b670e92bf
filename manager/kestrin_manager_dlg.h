#pragma once
// The main dialog: connect to a key, show its connections in a tree, refresh
// it by hand or automatically, and force a connection off.
#include <QDialog>
#include <QIcon>
#include <array>
#include <atomic>
#include <memory>
#include <stop_token>
#include <vector>

#include "manager/core/admin_credentials.h"
#include "manager/core/auto_refresh.h"
#include "manager/core/disconnect_target.h"
#include "manager/core/key_service.h"
#include "manager/core/module_table.h"
#include "manager/core/thread_start.h"
#include "manager/core/walk.h"
#include "manager/core/walk_runner.h"
#include "platform/ui/dialog_builder.h"

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace manager {

struct TreeChange;
class TreeUpdates;

class CKestrinManagerDlg : public QDialog {
    Q_OBJECT

public:
    // `sleep` replaces the auto-refresh thread's sleeps, `start` the way its
    // threads are started (tests).
    explicit CKestrinManagerDlg(KeyService& service, QWidget* parent = nullptr,
                                AutoRefresh::SleepFn sleep = {}, ThreadStart start = StartThread);
    // Stops the auto-refresh thread and the walk, cutting a query in flight
    // short, before any widget goes.
    ~CKestrinManagerDlg() override;

    // Enter anywhere but on a push button acts as the connect button.
    void OnOK();
    void OnConnect();
    void OnRefresh();
    void OnAutoRefresh();
    void OnAbout();
    // The tree's context menu for the item at `pos` (viewport coordinates),
    // or null when there is no item to act on. Fills the disconnect target.
    std::unique_ptr<QMenu> PrepareContextMenu(const QPoint& pos);
    void OnMenuCommand(int command);
    void OnForceDisconnect();

    // Waits until no walk runs or is pending and puts every change it made
    // into the tree (tests and the benchmark).
    void WaitForWalks();

    const DisconnectTarget& Target() const { return target_; }
    const AdminCredentials& Credentials() const { return credentials_; }
    const ModuleTable& Table() const { return *table_; }
    bool AutoRefreshOn() const { return autoRefresh_.Flag(); }
    std::int32_t RefreshInterval() const { return autoRefresh_.Interval(); }
    std::uint32_t Handle() const { return handle_; }
    QTreeWidget* Tree() const { return tree_; }
    QWidget* Control(int id) const { return built_.Control(id); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ResetToIdle();
    void Message(const QString& text);
    void ShowContextMenu(const QPoint& pos);
    void RequestWalk();
    void RunWalk(std::stop_token stop);

    // Tree changes, carried out on the user-interface thread.
    void ApplyTreeChanges(const std::vector<TreeChange>& changes);
    QTreeWidgetItem* MakeItem(const TreeNode& node) const;
    void EndOfWalk();

    KeyService& service_;
    platform::ui::BuiltDialog built_;
    QIcon icon_;
    std::atomic<std::uint32_t> handle_{0};
    QTreeWidgetItem* rootItem_ = nullptr;
    std::array<QTreeWidgetItem*, kModuleCount> moduleItems_{};
    int connected_ = 0;
    DisconnectTarget target_;
    QTreeWidget* tree_;
    std::array<QIcon, 2> images_;
    QLineEdit* vendorId_;
    QPushButton* connect_;
    QCheckBox* autoBox_;
    QLineEdit* interval_;
    QPushButton* refresh_;

    TreeUpdates* treeUpdates_;  // the walks' tree changes
    // Shared with the threads; the table is cleared once, here.
    std::unique_ptr<ModuleTable> table_ = std::make_unique<ModuleTable>();
    AdminCredentials credentials_;
    WalkRunner walks_;
    AutoRefresh autoRefresh_;
};

}  // namespace manager
