#pragma once
// What one walk found on a key, in the shape of the exporter's metrics:
// the modules with their counts, and the client connections by module and
// adapter address.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "manager/core/walk.h"
#include "platform/adapter_address.h"

namespace exporter {

struct ModuleUsage {
    int module = 0;
    bool shared = false;
    std::uint32_t currentConnections = 0;
    std::uint32_t maxConnections = 0;
};

// The client connections of one host (adapter address) on one module. A
// host normally holds one connection slot; should it hold several, they
// count as one: their processes added up, the latest connect time, the use
// state of the first slot.
struct HostConnection {
    int module = 0;
    platform::HardwareAddress adapterAddress{};
    std::uint32_t lastConnectTime = 0;  // seconds since 1970-01-01 00:00 UTC
    std::uint64_t processCount = 0;
    std::uint8_t useState = 0;
};

struct KeySnapshot {
    // Every module with a maximum or connections, by module number; unlike
    // the tree, also those without connections, so that a module that
    // empties reads 0 instead of vanishing.
    std::vector<ModuleUsage> modules;
    // The connections the tree shows (slots in use), in its order.
    std::vector<HostConnection> connections;
};

// Gathers a snapshot from a walk.
class SnapshotCollector : public manager::WalkSink {
public:
    bool Restart(manager::TreeNode root) override;
    bool ModuleAnswered(int module, const keyclient::ModuleRecord& record) override;
    bool AddModule(int module, manager::TreeNode node) override;
    bool AddConnection(manager::SessionRow row) override;

    KeySnapshot Take() { return std::move(snapshot_); }

private:
    KeySnapshot snapshot_;
    // Where each module's host already is in snapshot_.connections.
    std::map<std::pair<int, platform::HardwareAddress>, std::size_t> hosts_;
};

}  // namespace exporter
