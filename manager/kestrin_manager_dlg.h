#pragma once
// The main dialog: connect to a key, show its connections in a tree, refresh
// it by hand or automatically, and force a connection off.
#include <QDialog>
#include <QFont>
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
#include "manager/core/new_since_last_walk.h"
#include "manager/core/thread_start.h"
#include "manager/core/walk.h"
#include "manager/core/walk_runner.h"
#include "manager/tree_memory.h"
#include "platform/ui/dialog_builder.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace manager {

class TreeUpdates;

class CKestrinManagerDlg : public QDialog {
    Q_OBJECT

public:
    // `sleep` replaces the auto-refresh thread's sleeps, `start` the way its
    // threads are started.
    explicit CKestrinManagerDlg(KeyService& service, QWidget* parent = nullptr,
                                AutoRefresh::SleepFn sleep = {}, ThreadStart start = StartThread);
    // Stops the auto-refresh thread and the walk, cutting a query in flight
    // short, before any widget goes.
    ~CKestrinManagerDlg() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Enter anywhere but on a push button acts as the connect button.
    void OnOK();
    void OnConnect();
    void OnRefresh();
    void OnAutoRefresh();
    void OnAbout();
    void OnMenuCommand(int command);
    void OnForceDisconnect();
    void OnExport();
    // The selected node and its subtree, as indented text.
    void OnCopy();
    // Ctrl+F, and Enter in the box or F3: find the next address or process id.
    void OnFind();
    void OnFindNext();
    void CloseFind();
    void ShowFindBox(bool shown);

    void ResetToIdle();
    void Message(const QString& text);
    // The tree's context menu for the item at `pos` (viewport coordinates),
    // or null when there is no item to act on. Fills the disconnect target.
    std::unique_ptr<QMenu> PrepareContextMenu(const QPoint& pos);
    void ShowContextMenu(const QPoint& pos);
    void RequestWalk();
    void RunWalk(std::stop_token stop);

    // A walk's tree changes, on the user-interface thread.
    void RestartTree(const TreeNode& root);
    void AddModule(int module, const TreeNode& node);
    void AddConnection(const SessionRow& row, const TreeNode& node);
    void ShowProgress(int modulesDone);
    void OnWalkEnded();
    // The refresh controls as the end of a walk leaves them.
    void EndOfWalk();
    QTreeWidgetItem* MakeItem(const TreeNode& node) const;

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
    QLineEdit* find_;
    QLabel* findStatus_;
    QWidget* progressRoom_;
    QProgressBar* progress_;
    QFont bold_;

    TreeUpdates* treeUpdates_;  // the walks' tree changes
    TreeMemory memory_;
    NewSinceLastWalk news_;             // connections and processes shown in bold
    std::vector<SessionRow> sessions_;  // the connections in the tree, for export
    // Shared with the threads; the table is cleared once, here.
    std::unique_ptr<ModuleTable> table_ = std::make_unique<ModuleTable>();
    AdminCredentials credentials_;
    WalkRunner walks_;
    AutoRefresh autoRefresh_;
};

}  // namespace manager
