#include "manager/core/walk.h"

#include <algorithm>

#include "manager/core/node_text.h"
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
        : service_(service), handle_(handle), table_(table), sink_(sink), stop_(std::move(stop)) {}

    bool Run() {
        if (!sink_.Restart(Leaf(Tr(StringId::kRootNode))))
            return false;
        for (int m = 0; m < kModuleCount; ++m) {
            if (Stopped() || !WalkModule(m) || !sink_.ModulesDone(m + 1))
                return false;
        }
        return true;
    }

private:
    bool Stopped() const { return stop_.stop_requested(); }

    bool WalkModule(int m) {
        const auto module = static_cast<std::uint8_t>(m);
        const keyclient::ModuleRecord reply = service_.QueryModule(handle_, module, stop_);
        if (!sink_.ModuleAnswered(m, reply))
            return false;
        if (reply.maxConnections == 0 || reply.currentConnections == 0)
            return true;

        TreeNode node = Leaf(ModuleText(m));
        node.children = {
            Leaf(Tr(reply.openMode ? StringId::kSharedNode : StringId::kPrivateNode), kImageLeaf),
            Leaf(CurrentConnectionsText(reply.currentConnections), kImageLeaf),
            Leaf(MaxConnectionsText(reply.maxConnections), kImageLeaf)};
        if (!sink_.AddModule(m, std::move(node)))
            return false;
        ModuleSlot& slot = table_.modules[m];
        slot.shared = reply.openMode;
        slot.maxConnections = reply.maxConnections;
        slot.currentConnections = reply.currentConnections;

        for (std::uint32_t j = 0; j < kConnectionSlots; ++j) {
            if (Stopped() || !WalkConnection(m, reply, slot, j))
                return false;
        }
        return true;
    }

    bool WalkConnection(int m, const keyclient::ModuleRecord& moduleRecord, ModuleSlot& moduleSlot,
                        std::uint32_t j) {
        const auto module = static_cast<std::uint8_t>(m);
        ConnectionSlot& c = moduleSlot.connections[j];
        const keyclient::ConnectionRecord reply =
            service_.QueryConnection(handle_, module, j, stop_);
        c.adapterAddress = reply.adapterAddress;
        c.lastConnectTime = reply.lastConnectTime;
        c.processCount = reply.processCount;
        c.useState = reply.useState;

        // Only ids this walk received are kept for display: a slot that now
        // reads 0 must not go on showing an id from an earlier walk.
        const std::uint32_t asked =
            moduleSlot.shared ? std::min<std::uint32_t>(c.processCount, kProcessSlots) : 1;
        for (std::uint32_t k = 0; k < asked; ++k) {
            if (Stopped())
                return false;
            c.processIds[k] = service_.QueryProcessId(handle_, module, j, k, stop_);
        }
        if (c.useState == 0)
            return true;
        SessionRow row{m, moduleRecord, reply, {}};
        row.processIds.reserve(asked);
        for (std::uint32_t k = 0; k < asked; ++k) {
            if (moduleSlot.shared == 0 || c.processIds[k] != 0)
                row.processIds.push_back(c.processIds[k]);
        }
        return sink_.AddConnection(std::move(row));
    }

    KeyService& service_;
    const std::uint32_t handle_;
    ModuleTable& table_;
    WalkSink& sink_;
    const std::stop_token stop_;
};

}  // namespace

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

bool Walk(KeyService& service, std::uint32_t handle, ModuleTable& table, WalkSink& sink,
          std::stop_token stop) {
    return Walker(service, handle, table, sink, std::move(stop)).Run();
}

}  // namespace manager
