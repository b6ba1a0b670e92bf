#pragma once
// The main dialog: connect to a key, show its connections in a tree, refresh
// it by hand or automatically, and force a connection off.
#include <QDialog>
#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QTime>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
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

class ServiceCalls;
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
    // Enter in the VendorID box: the connect button.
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

    // The result of a find and, after a successful one, an open.
    struct Opened {
        std::uint32_t found = 0;   // the find's status
        std::string findFailure;   // why, when it failed
        std::uint32_t status = 0;  // the open's
        std::uint32_t handle = 0;
    };
    // On the call's thread: the key service's part of a connect or a reopen.
    Opened FindAndOpen(const std::string& vendorId, std::uint32_t handle, std::stop_token stop);
    // The results of the calls, on the user-interface thread.
    void OnConnected(const Opened& opened, bool cut, const std::string& vendorId);
    void OnReopened(const Opened& opened, const QString& why);
    void OnDisconnected(const keyclient::DeleteOutcome& outcome);
    // While a call runs: the busy pointer, and the connect and refresh
    // controls disabled.
    void ShowBusy(bool busy);

    void ResetToIdle();
    void Message(const QString& text);
    // Stops the running walk and starts a new generation: nothing a walk of
    // the connection before posts reaches the tree from here on. Walks asked
    // for meanwhile wait for ResumeWalks. True when a walk was cut short.
    bool SuspendWalks();
    // A walk cut short by SuspendWalks, when the connection stays: the tree
    // and the controls as a failed walk leaves them.
    void EndCutWalk(bool cut);
    void ResumeWalks();
    // Takes a new connection: its handle, an empty tree, nothing of the old
    // key kept.
    void ForgetKey();
    // After bad-handle answers (`why`): find and open the key once more, as
    // the connect button did.
    void Reopen(const QString& why);
    // The tree's context menu for the item at `pos` (viewport coordinates),
    // or null when there is no item to act on. Fills the disconnect target.
    std::unique_ptr<QMenu> PrepareContextMenu(const QPoint& pos);
    void ShowContextMenu(const QPoint& pos);
    void RequestWalk();
    void RunWalk(std::stop_token stop);

    // What a walk showed, kept so that it can be shown again; a
    // connection's node is made again from its row.
    struct ShownConnection {
        SessionRow row;
        NewSinceLastWalk::News news;
    };
    struct ShownTree {
        TreeNode root;
        std::vector<std::pair<int, TreeNode>> modules;
        std::vector<ShownConnection> connections;
        QTime read;  // when the walk that read it ended
    };

    // A walk's tree changes, on the user-interface thread.
    void RestartTree(const TreeNode& root);
    void AddModule(int module, const TreeNode& node);
    void AddConnection(const SessionRow& row, const TreeNode& node);
    void ShowProgress(int modulesDone);
    void OnWalkEnded(const WalkOutcome& outcome);
    // A walk that did not end completely leaves the tree as the last
    // complete walk left it (the root alone when there was none).
    void ShowLastCompleteTree();
    // The progress bar while a walk's nodes come, else the lines that say
    // why the last walk failed, unless the find box has their room.
    void ShowWalkState();
    void SetStatus(const QString& text);
    // The refresh controls as the end of a walk leaves them.
    void EndOfWalk();
    QTreeWidgetItem* MakeItem(const TreeNode& node) const;
    void AddConnectionItem(const ShownConnection& shown, const TreeNode& node);

    KeyService& service_;
    platform::ui::BuiltDialog built_;
    QIcon icon_;
    // The connection the walks belong to. A connect or a reopen starts a
    // new generation before anything else, so that nothing posted by a walk
    // of the connection before reaches the tree; a walk reads both at its
    // start, on its own thread.
    struct Connection {
        std::uint64_t generation = 0;
        std::uint32_t handle = 0;
    };
    std::mutex connectionLock_;
    Connection connection_;
    std::string connectedVendorId_;  // as typed for the connection, for a reopen
    bool reopened_ = false;          // since the last complete walk
    QTreeWidgetItem* rootItem_ = nullptr;
    std::array<QTreeWidgetItem*, kModuleCount> moduleItems_{};
    int connected_ = 0;
    DisconnectTarget target_;
    std::uint64_t targetGeneration_ = 0;  // of the tree the target was read from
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
    QLabel* walkStatus_;
    QString status_;
    QFont bold_;

    TreeUpdates* treeUpdates_;  // the walks' tree changes
    ServiceCalls* calls_;       // find, open and force disconnect
    std::array<bool, 4> enabledBeforeCall_{};
    QPointer<QWidget> focusBeforeCall_;
    TreeMemory memory_;
    NewSinceLastWalk news_;  // connections and processes shown in bold
    ShownTree building_;     // by the walk whose nodes are coming in
    ShownTree lastComplete_;
    bool haveComplete_ = false;  // of this key
    bool walkShowing_ = false;   // a walk's nodes are coming into the tree
    // Shared with the threads; the table is cleared once, here.
    std::unique_ptr<ModuleTable> table_ = std::make_unique<ModuleTable>();
    AdminCredentials credentials_;
    WalkRunner walks_;
    AutoRefresh autoRefresh_;
};

}  // namespace manager
