/*
 * Builds a KeySnapshot from the callbacks of a walk: Restart empties it, answered modules are
 * kept, and connection rows fold per module and adapter address. Each callback returns true.
 */
#include "exporter/key_snapshot.h"

#include <algorithm>

namespace exporter {

bool SnapshotCollector::Restart(manager::TreeNode) {
    snapshot_ = {};
    hosts_.clear();
    return true;
}

bool SnapshotCollector::ModuleAnswered(int module, const keyclient::ModuleRecord& record) {
    // A module with no maximum and no connections is left out; a nonzero openMode reads as shared.
    if (record.maxConnections != 0 || record.currentConnections != 0) {
        snapshot_.modules.push_back(
            {module, record.openMode != 0, record.currentConnections, record.maxConnections});
    }
    return true;
}

bool SnapshotCollector::AddModule(int, manager::TreeNode) {
    return true;
}

bool SnapshotCollector::AddConnection(manager::SessionRow row) {
    const keyclient::ConnectionRecord& c = row.connection;
    const auto [at, added] =
        hosts_.try_emplace({row.module, c.adapterAddress}, snapshot_.connections.size());
    if (added) {
        snapshot_.connections.push_back(
            {row.module, c.adapterAddress, c.lastConnectTime, c.processCount, c.useState});
        return true;
    }
    // A repeated host adds its processes and keeps the later connect time and its first use state.
    HostConnection& host = snapshot_.connections[at->second];
    host.lastConnectTime = std::max(host.lastConnectTime, c.lastConnectTime);
    host.processCount += c.processCount;
    return true;
}

}  // namespace exporter
