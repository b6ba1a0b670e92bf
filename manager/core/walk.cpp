/*
 * Walks every module of an open key and, for each module it shows, every connection slot and that
 * slot's process ids. It writes what it learns into the ModuleTable and passes tree nodes and
 * connection rows to a WalkSink. Walker holds one walk's state: the queries, the table and sink,
 * the stop token and the outcome so far. Each step returns false to end the walk, whether the sink
 * declined, stop was requested or a query failed. Run then reports the first recorded failure, or
 * else kStopped.
 */
#include "manager/core/walk.h"

#include <algorithm>

#include "manager/core/node_text.h"
#include "manager/core/walk_queries.h"
#include "resources/manager/string_table.h"

namespace manager {
namespace {

TreeNode Leaf(std::string text, int image = kImageBranch) {
    return {std::move(text), image, {}};
}

class Walker {
public:
    Walker(KeyService& service, std::uint32_t handle, ModuleTable& table, WalkSink& sink,
           std::stop_token stop)
        : queries_(service, handle, service.MaxInFlight(), stop),
          table_(table),
          sink_(sink),
          stop_(std::move(stop)) {}

    WalkOutcome Run() {
        // A sink that refuses the new root ends the walk before any query is made.
        if (!sink_.Restart(Leaf(Tr(StringId::kRootNode))))
            return {WalkOutcome::kStopped};
        for (int m = 0; m < kModuleCount; ++m) {
            // ModulesDone gets the count of modules finished, 1 after module 0; false from it
            // stops the walk.
            if (stop_.stop_requested() || !WalkModule(m) || !sink_.ModulesDone(m + 1))
                return Ended(WalkOutcome::kStopped);
        }
        // outcome_ is set only on paths that also return false, so here it still holds its
        // default.
        return outcome_;
    }

private:
    // False when the walk is to end here: stopped, or the query failed.
    template <typename Record>
    bool Answered(const Reply<Record>& reply) {
        if (stop_.stop_requested())
            return false;
        // Besides a stop, only KS_ERR_EXCHANGE ends the walk here; any other status passes on to
        // the caller.
        if (reply.status == keyclient::KS_ERR_EXCHANGE) {
            outcome_ = {WalkOutcome::kNoAnswer};
            return false;
        }
        return true;
    }
    // The outcome of a walk that ends early: its failure, if it had one.
    WalkOutcome Ended(WalkOutcome::Kind otherwise) const {
        // A stop or sink refusal that follows a query failure still reports the failure.
        return outcome_.kind == WalkOutcome::kComplete ? WalkOutcome{otherwise} : outcome_;
    }

    bool WalkModule(int m) {
        const Reply<keyclient::ModuleRecord> answer = queries_.Module(m);
        if (!Answered(answer))
            return false;
        // A module query names nothing but the handle and a module number,
        // which every key has: a refusal is a refusal of the handle, such as
        // a service that has restarted gives.
        if (answer.status != 0) {
            outcome_ = {WalkOutcome::kRefused, answer.status};
            return false;
        }
        const keyclient::ModuleRecord& reply = answer.record;
        if (!sink_.ModuleAnswered(m, reply))
            return false;
        // The table is updated before the shown check, so a module that is not shown still records
        // its counts and loses the connections of earlier walks.
        ModuleSlot& slot = table_.modules[m];
        slot.shared = reply.openMode;
        slot.maxConnections = reply.maxConnections;
        slot.currentConnections = reply.currentConnections;
        slot.connections.clear();
        if (!ModuleIsShown(reply))
            return true;

        TreeNode node = Leaf(ModuleText(m));
        node.children = {
            Leaf(Tr(reply.openMode ? StringId::kSharedNode : StringId::kPrivateNode), kImageLeaf),
            Leaf(CurrentConnectionsText(reply.currentConnections), kImageLeaf),
            Leaf(MaxConnectionsText(reply.maxConnections), kImageLeaf)};
        if (!sink_.AddModule(m, std::move(node)))
            return false;
        // Slots up to the module's maximum, capped at 512, are kept even when empty: a maximum of
        // 600 keeps 512, a maximum of 3 keeps 3.
        slot.connections.resize(std::min<std::uint32_t>(reply.maxConnections, kConnectionSlots));

        // All 512 slots are asked whatever the maximum, since a slot beyond it may be in use.
        for (std::uint32_t j = 0; j < kConnectionSlots; ++j) {
            if (stop_.stop_requested() || !WalkConnection(m, reply, slot, j))
                return false;
        }
        return true;
    }

    bool WalkConnection(int m, const keyclient::ModuleRecord& moduleRecord, ModuleSlot& moduleSlot,
                        std::uint32_t j) {
        const Reply<keyclient::ConnectionRecord> answer = queries_.Connection(m, j);
        if (!Answered(answer))
            return false;
        const keyclient::ConnectionRecord& reply = answer.record;
        // Only ids this walk received are kept for display: a slot that now
        // reads 0 must not go on showing an id from an earlier walk.
        const std::uint32_t asked = ProcessesAsked(moduleSlot.shared != 0, reply.processCount);
        // ids holds the raw answers, zeros included, for the table.
        std::vector<std::uint32_t> ids(asked);
        for (std::uint32_t k = 0; k < asked; ++k) {
            const Reply<std::uint32_t> id = queries_.Process(m, j, k);
            if (!Answered(id))
                return false;
            // A refused process query (a slot without that process) reads as 0.
            ids[k] = id.record;
        }
        SessionRow row{m, moduleRecord, reply, {}};
        // Rows of unused slots carry no ids; a shared module drops zero ids, while a private
        // module keeps them.
        if (reply.useState != 0) {
            row.processIds.reserve(asked);
            for (std::uint32_t id : ids) {
                if (moduleSlot.shared == 0 || id != 0)
                    row.processIds.push_back(id);
            }
        }
        // A slot beyond the module's maximum is kept only when it is in use.
        if (j < moduleSlot.connections.size() || reply.useState != 0) {
            // Grows the slot list to reach an in-use slot past the maximum; the slots in between
            // stay default, which means not in use.
            if (j >= moduleSlot.connections.size())
                moduleSlot.connections.resize(j + 1);
            ConnectionSlot& c = moduleSlot.connections[j];
            c.adapterAddress = reply.adapterAddress;
            c.lastConnectTime = reply.lastConnectTime;
            c.processCount = reply.processCount;
            c.useState = reply.useState;
            c.processIds = std::move(ids);
        }
        // Unused slots still update the table above but produce no row for the sink.
        if (reply.useState == 0)
            return true;
        return sink_.AddConnection(std::move(row));
    }

    WalkQueries queries_;
    ModuleTable& table_;
    WalkSink& sink_;
    const std::stop_token stop_;
    WalkOutcome outcome_;
};

}  // namespace

// Puts the address, last connect time, process count and use state first, then a processes node
// with one leaf per id in row order.
TreeNode ConnectionNode(const SessionRow& row) {
    const keyclient::ConnectionRecord& c = row.connection;
    TreeNode processes = Leaf(Tr(StringId::kProcessesNode));
    processes.children.reserve(row.processIds.size());
    for (std::uint32_t id : row.processIds)
        processes.children.push_back(Leaf(ProcessIdText(id)));
    TreeNode node = Leaf(Tr(StringId::kConnectionNode));
    node.children.reserve(5);
    node.children.push_back(Leaf(AdapterAddressText(c.adapterAddress)));
    node.children.push_back(Leaf(LastConnectTimeText(c.lastConnectTime)));
    node.children.push_back(Leaf(ProcessCountText(c.processCount)));
    node.children.push_back(Leaf(UseStateText(c.useState)));
    node.children.push_back(std::move(processes));
    return node;
}

std::string WalkFailureReason(const WalkOutcome& outcome) {
    // Any outcome other than kRefused, kStopped included, reads as no answer.
    return outcome.kind == WalkOutcome::kRefused
               ? FormatString(StringId::kWalkRefused, outcome.status)
               : Tr(StringId::kWalkNoAnswer);
}

WalkOutcome Walk(KeyService& service, std::uint32_t handle, ModuleTable& table, WalkSink& sink,
                 std::stop_token stop) {
    // The walker is a temporary: only its updates to the table and the sink outlive this call.
    return Walker(service, handle, table, sink, std::move(stop)).Run();
}

}  // namespace manager
