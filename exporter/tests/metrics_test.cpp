// What a walk becomes in the exporter: the snapshot it serves and the text
// Prometheus reads.
#include <gtest/gtest.h>

#include <prometheus/text_serializer.h>

#include <memory>

#include "exporter/key_metrics.h"
#include "exporter/key_snapshot.h"
#include "exporter/tests/promtool.h"
#include "manager/core/walk.h"
#include "manager/tests/fake_key_service.h"

namespace exporter::test {
namespace {

using manager::test::FakeConnection;
using manager::test::FakeKeyService;

constexpr platform::HardwareAddress kHostA = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
constexpr platform::HardwareAddress kHostB = {0x00, 0x50, 0x56, 0xc0, 0x00, 0x08};

// Fields go in the order address, last connect time, process count, use state. Each process gets a
// pid counting up from 1000, one per process.
FakeConnection Connection(const platform::HardwareAddress& address, std::uint32_t time,
                          std::uint32_t processes, std::uint8_t useState) {
    FakeConnection c;
    c.record = {address, time, processes, useState};
    for (std::uint32_t k = 0; k < processes; ++k)
        c.pids[k] = 1000 + k;
    return c;
}

// Walks the fake service into a fresh module table. The walk must complete, and Take hands over
// what the collector gathered.
KeySnapshot WalkInto(FakeKeyService& service) {
    auto table = std::make_unique<manager::ModuleTable>();
    SnapshotCollector collector;
    EXPECT_EQ(manager::Walk(service, 0x1234, *table, collector, {}).kind,
              manager::WalkOutcome::kComplete);
    return collector.Take();
}

TEST(Snapshot, ModulesWithoutConnectionsStayAndHostsCountOnce) {
    FakeKeyService service;
    // From the checks below, the fields are shared, current and max connections: {1, 4, 16} gives
    // a shared module with 4 of 16, and module 7's {0, 1, 1} gives a private one.
    service.modules[0].record = {1, 4, 16};
    service.modules[0].connections[0] = Connection(kHostA, 1000, 3, 1);
    service.modules[0].connections[1] = Connection(kHostB, 2000, 1, 2);
    // The same host again, connected later: one series for it.
    service.modules[0].connections[3] = Connection(kHostA, 3000, 2, 1);
    // Not in use: the tree leaves it out, and so does the exporter.
    service.modules[0].connections[4] = Connection({0x02, 0, 0, 0, 0, 9}, 4000, 1, 0);
    // No connections now: the tree hides the module, the exporter shows 0.
    service.modules[5].record = {1, 0, 4};
    service.modules[7].record = {0, 1, 1};
    service.modules[7].connections[0] = Connection(kHostB, 5000, 1, 1);

    const KeySnapshot s = WalkInto(service);
    // Modules 0, 5 and 7. Module 5 stays in the snapshot although it has no connections.
    ASSERT_EQ(s.modules.size(), 3u);
    EXPECT_EQ(s.modules[0].module, 0);
    EXPECT_TRUE(s.modules[0].shared);
    EXPECT_EQ(s.modules[0].currentConnections, 4u);
    EXPECT_EQ(s.modules[0].maxConnections, 16u);
    EXPECT_EQ(s.modules[1].module, 5);
    EXPECT_EQ(s.modules[1].currentConnections, 0u);
    EXPECT_EQ(s.modules[1].maxConnections, 4u);
    EXPECT_EQ(s.modules[2].module, 7);
    EXPECT_FALSE(s.modules[2].shared);

    // Host A and host B on module 0, then host B on module 7. The not-in-use row is dropped, and
    // host B appears once per module.
    ASSERT_EQ(s.connections.size(), 3u);
    EXPECT_EQ(s.connections[0].module, 0);
    EXPECT_EQ(s.connections[0].adapterAddress, kHostA);
    // Host A's two rows on module 0 merge: 3 + 2 = 5 processes, and the later connect time, 3000
    // over 1000, is kept.
    EXPECT_EQ(s.connections[0].processCount, 5u);
    EXPECT_EQ(s.connections[0].lastConnectTime, 3000u);
    EXPECT_EQ(s.connections[0].useState, 1);
    EXPECT_EQ(s.connections[1].adapterAddress, kHostB);
    EXPECT_EQ(s.connections[1].useState, 2);
    EXPECT_EQ(s.connections[2].module, 7);
    EXPECT_EQ(s.connections[2].adapterAddress, kHostB);
}

// Field order, matching TextOfAKey: a module is number, shared, current, max; a connection is
// module, address, last connect time, processes, use state. Module 1 is private with no
// connections.
KeyReading CompleteReading() {
    KeyReading r;
    r.complete = true;
    r.exchanges = 10;
    r.snapshot.modules = {{0, true, 3, 16}, {1, false, 0, 1}};
    r.snapshot.connections = {{0, kHostA, 1796000000, 3, 1}};
    return r;
}

// MetricFamilies for the keys, turned into Prometheus text by prometheus-cpp's TextSerializer.
std::string Exposition(const std::vector<KeyState>& keys) {
    return prometheus::TextSerializer().Serialize(MetricFamilies(keys));
}

// The end of the walk, in whole seconds since 1970, shown as is by the last successful walk
// timestamp. It is 100 s after the connection's time.
const std::chrono::system_clock::time_point kWalkEnd{std::chrono::seconds(1796000100)};

TEST(Metrics, TextOfAKey) {
    std::vector<KeyState> keys{KeyState("00000000")};
    // A walk of 250 ms shows as a duration of 0.25.
    keys[0].Record(CompleteReading(), kWalkEnd, std::chrono::milliseconds(250));
    // Compared in full, so any change to a help text, to the order of the families, or to the
    // order of modules and hosts fails here.
    EXPECT_EQ(
        Exposition(keys),
        R"(# HELP kestrin_up Whether the last walk of the key was complete (1) or failed (0); 0 until the first walk ends.
# TYPE kestrin_up gauge
kestrin_up{vendor_id="00000000"} 1
# HELP kestrin_last_successful_walk_timestamp_seconds When the last complete walk of the key ended, in seconds since 1970-01-01 00:00 UTC.
# TYPE kestrin_last_successful_walk_timestamp_seconds gauge
kestrin_last_successful_walk_timestamp_seconds{vendor_id="00000000"} 1796000100
# HELP kestrin_last_successful_walk_duration_seconds How long the last complete walk of the key took.
# TYPE kestrin_last_successful_walk_duration_seconds gauge
kestrin_last_successful_walk_duration_seconds{vendor_id="00000000"} 0.25
# HELP kestrin_walks_total Walks of the key that ended.
# TYPE kestrin_walks_total counter
kestrin_walks_total{vendor_id="00000000"} 1
# HELP kestrin_walk_failures_total Walks of the key that failed: the key service was not found, the key did not open, a query got no answer or the key's handle was refused.
# TYPE kestrin_walk_failures_total counter
kestrin_walk_failures_total{vendor_id="00000000"} 0
# HELP kestrin_walk_exchanges_total Requests the walks of the key sent to the key service, find and open included.
# TYPE kestrin_walk_exchanges_total counter
kestrin_walk_exchanges_total{vendor_id="00000000"} 10
# HELP kestrin_walk_failed_exchanges_total Requests of the walks of the key that got no answer.
# TYPE kestrin_walk_failed_exchanges_total counter
kestrin_walk_failed_exchanges_total{vendor_id="00000000"} 0
# HELP kestrin_module_info A module of the key, with its open mode (shared or private); always 1.
# TYPE kestrin_module_info gauge
kestrin_module_info{vendor_id="00000000",module="0",open_mode="shared"} 1
kestrin_module_info{vendor_id="00000000",module="1",open_mode="private"} 1
# HELP kestrin_module_connections Client connections of the module.
# TYPE kestrin_module_connections gauge
kestrin_module_connections{vendor_id="00000000",module="0"} 3
kestrin_module_connections{vendor_id="00000000",module="1"} 0
# HELP kestrin_module_max_connections Most client connections the module allows.
# TYPE kestrin_module_max_connections gauge
kestrin_module_max_connections{vendor_id="00000000",module="0"} 16
kestrin_module_max_connections{vendor_id="00000000",module="1"} 1
# HELP kestrin_connection_processes Processes of the host that share its connection to the module.
# TYPE kestrin_connection_processes gauge
kestrin_connection_processes{vendor_id="00000000",module="0",address="00-1a-2b-3c-4d-5e"} 3
# HELP kestrin_connection_use_state Use state of the host's connection to the module (nonzero: in use).
# TYPE kestrin_connection_use_state gauge
kestrin_connection_use_state{vendor_id="00000000",module="0",address="00-1a-2b-3c-4d-5e"} 1
# HELP kestrin_connection_last_connect_timestamp_seconds When the host last connected to the module, in seconds since 1970-01-01 00:00 UTC.
# TYPE kestrin_connection_last_connect_timestamp_seconds gauge
kestrin_connection_last_connect_timestamp_seconds{vendor_id="00000000",module="0",address="00-1a-2b-3c-4d-5e"} 1796000000
)");
}

TEST(Metrics, FailedWalkKeepsTheLastGoodValues) {
    // The second VendorID holds a quote and a backslash, to test escaping: a"b\c must appear as
    // a\"b\\c in the label.
    std::vector<KeyState> keys{KeyState("00000000"), KeyState(R"(a"b\c)")};
    keys[0].Record(CompleteReading(), kWalkEnd, std::chrono::milliseconds(250));
    KeyReading failed;
    failed.exchanges = 64;
    failed.failedExchanges = 64;
    // The failed reading leaves complete false; it ends 60 s later, and all 64 of its requests got
    // no answer.
    keys[0].Record(failed, kWalkEnd + std::chrono::seconds(60), std::chrono::seconds(3));

    const std::string text = Exposition(keys);
    // Exchanges add up over both walks, 10 + 64 = 74. Walks are 2 and failures 1. The timestamp,
    // duration and module values stay those of the first, complete walk.
    for (const char* line : {
             "kestrin_up{vendor_id=\"00000000\"} 0\n",
             "kestrin_last_successful_walk_timestamp_seconds{vendor_id=\"00000000\"} 1796000100\n",
             "kestrin_last_successful_walk_duration_seconds{vendor_id=\"00000000\"} 0.25\n",
             "kestrin_walks_total{vendor_id=\"00000000\"} 2\n",
             "kestrin_walk_failures_total{vendor_id=\"00000000\"} 1\n",
             "kestrin_walk_exchanges_total{vendor_id=\"00000000\"} 74\n",
             "kestrin_walk_failed_exchanges_total{vendor_id=\"00000000\"} 64\n",
             "kestrin_module_connections{vendor_id=\"00000000\",module=\"0\"} 3\n",
             "kestrin_connection_processes{vendor_id=\"00000000\",module=\"0\",address=\"00-1a-"
             "2b-3c-4d-5e\"} 3\n",
             // A key not walked yet: down, no time of a walk, nothing of its modules.
             "kestrin_up{vendor_id=\"a\\\"b\\\\c\"} 0\n",
             "kestrin_walks_total{vendor_id=\"a\\\"b\\\\c\"} 0\n",
         }) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    }
    // A key that has not been walked has no timestamp sample at all, not one at 0.
    EXPECT_EQ(text.find("kestrin_last_successful_walk_timestamp_seconds{vendor_id=\"a"),
              std::string::npos);
}

TEST(Metrics, PromtoolAcceptsTheText) {
    if (PromtoolPath().empty())
        GTEST_SKIP() << kNoPromtool;
    std::vector<KeyState> keys{KeyState("00000000"), KeyState(R"(a"b\c)")};
    keys[0].Record(CompleteReading(), kWalkEnd, std::chrono::milliseconds(250));
    // The text with the escaped label must also pass promtool without a single message.
    const ToolRun run = RunPromtool({"check", "metrics"}, Exposition(keys));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
}

}  // namespace
}  // namespace exporter::test
