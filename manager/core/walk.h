#pragma once
// One walk: asks the key service about every module, connection and process
// slot, stores the answers in the ModuleTable and hands the tree's nodes to a
// sink as they are known. Shared by the console and kestrinctl.
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "manager/core/key_service.h"
#include "manager/core/module_table.h"

namespace manager {

// Images of the tree's image list.
inline constexpr int kImageBranch = 0;  // icon 131
inline constexpr int kImageLeaf = 1;    // icon 132

struct TreeNode {
    std::string text;
    int image = kImageBranch;
    std::vector<TreeNode> children;
};

// One client connection that a walk shows, with the values of its module:
// what its node is made of, and a row of a session list.
struct SessionRow {
    int module = 0;
    keyclient::ModuleRecord moduleRecord;
    keyclient::ConnectionRecord connection;
    std::vector<std::uint32_t> processIds;  // those the tree lists, in its order
};

// The "客户连接情况" node of a connection, with its subtree.
TreeNode ConnectionNode(const SessionRow& row);

// Receives the tree as the walk builds it. Every call returns false when the
// walk is to stop at once.
class WalkSink {
public:
    virtual ~WalkSink() = default;
    // Delete every node and insert the root node.
    virtual bool Restart(TreeNode root) = 0;
    // What the query of module `module` read, when it was answered, also
    // for a module that the tree leaves out (no connections or no maximum).
    virtual bool ModuleAnswered(int module, const keyclient::ModuleRecord& record) {
        (void)module;
        (void)record;
        return true;
    }
    // Append a module node (with its three leaves) under the root.
    virtual bool AddModule(int module, TreeNode node) = 0;
    // Append a client connection's node under the node that the latest
    // AddModule gave its module.
    virtual bool AddConnection(SessionRow row) = 0;
    // `done` of the 64 module numbers have been asked about.
    virtual bool ModulesDone(int done) {
        (void)done;
        return true;
    }
};

// How a walk ended. A walk that failed has stopped at the failure: what it
// handed on is not the whole key.
struct WalkOutcome {
    enum Kind {
        kComplete,
        kStopped,   // `stop` was asked to stop, or the sink asked to stop
        kNoAnswer,  // a query got no reply (keyclient::KS_ERR_EXCHANGE)
        kRefused,   // the service refused a module query: it no longer knows the handle
    };
    Kind kind = kComplete;
    std::uint32_t status = 0;  // kRefused: the service's status
};

// Why a walk failed, in the user's language: the line under "读取锁信息失败".
std::string WalkFailureReason(const WalkOutcome& outcome);

// Runs one walk. `stop` also cuts the query in flight short.
WalkOutcome Walk(KeyService& service, std::uint32_t handle, ModuleTable& table, WalkSink& sink,
                 std::stop_token stop);

}  // namespace manager
