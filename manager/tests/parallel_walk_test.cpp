// A walk with many queries in flight hands its sink exactly what a walk that
// asks one query after another hands it, in the same order, and ends the
// same way; it stops as soon as it is asked to.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "manager/core/walk.h"
#include "manager/tests/fake_key_service.h"

namespace manager::test {
namespace {

// Writes down every call a walk makes, with what it hands over.
class RecordingSink : public WalkSink {
public:
    bool Restart(TreeNode root) override { return Note("restart " + Text(root)); }
    bool ModuleAnswered(int module, const keyclient::ModuleRecord& r) override {
        std::ostringstream line;
        line << "answered " << module << " " << int{r.openMode} << " " << r.currentConnections
             << " " << r.maxConnections;
        return Note(line.str());
    }
    bool AddModule(int module, TreeNode node) override {
        return Note("module " + std::to_string(module) + " " + Text(node));
    }
    bool AddConnection(SessionRow row) override {
        std::ostringstream line;
        line << "connection " << row.module << " " << Text(ConnectionNode(row));
        return Note(line.str());
    }
    bool ModulesDone(int done) override { return Note("done " + std::to_string(done)); }

    std::string log;

private:
    static std::string Text(const TreeNode& node) {
        std::string text = node.text + "/" + std::to_string(node.image) + "{";
        for (const TreeNode& child : node.children)
            text += Text(child) + ",";
        return text + "}";
    }
    bool Note(const std::string& line) {
        log += line + "\n";
        return true;
    }
};

FakeConnection Client(std::uint8_t tag, std::uint32_t count, std::uint8_t state) {
    FakeConnection c{{{0, 0x1a, 0, 0, 0, tag}, 1000u + tag, count, state}, {}};
    for (std::uint32_t k = 0; k < count; ++k)
        c.pids[k] = k % 3 == 1 ? 0 : 100u * tag + k;  // some slots without a process
    return c;
}

// Shared and private modules, gaps, unused slots, a slot past the maximum,
// a connection of more processes than there are slots.
std::map<int, FakeModule> MixedKey() {
    std::map<int, FakeModule> key;
    key[0] =
        FakeModule{{1, 3, 16}, {{0, Client(1, 3, 1)}, {1, Client(2, 1, 1)}, {3, Client(3, 2, 0)}}};
    key[1] = FakeModule{{0, 1, 1}, {{0, Client(4, 1, 1)}}};
    key[4] = FakeModule{{1, 0, 8}, {}};
    key[7] = FakeModule{{1, 2, 4}, {{2, Client(5, 300, 1)}, {300, Client(6, 2, 1)}}};
    key[63] = FakeModule{{0, 1, 2}, {{511, Client(7, 1, 2)}}};
    return key;
}

struct WalkRun {
    WalkOutcome outcome;
    std::string log;
    ModuleTable table;
};

WalkRun WalkWith(FakeKeyService& service, unsigned inFlight) {
    service.inFlight = inFlight;
    WalkRun run;
    RecordingSink sink;
    run.outcome = Walk(service, 7, run.table, sink, {});
    run.log = sink.log;
    return run;
}

bool SameTable(const ModuleTable& a, const ModuleTable& b) {
    for (int m = 0; m < kModuleCount; ++m) {
        const ModuleSlot& x = a.modules[m];
        const ModuleSlot& y = b.modules[m];
        if (x.shared != y.shared || x.maxConnections != y.maxConnections ||
            x.currentConnections != y.currentConnections ||
            x.connections.size() != y.connections.size())
            return false;
        for (std::size_t j = 0; j < x.connections.size(); ++j) {
            const ConnectionSlot& c = x.connections[j];
            const ConnectionSlot& d = y.connections[j];
            if (c.adapterAddress != d.adapterAddress || c.lastConnectTime != d.lastConnectTime ||
                c.processCount != d.processCount || c.useState != d.useState ||
                c.processIds != d.processIds)
                return false;
        }
    }
    return true;
}

TEST(ParallelWalk, HandsOnWhatOneQueryAtATimeHandsOnInTheSameOrder) {
    FakeKeyService service;
    service.modules = MixedKey();
    const WalkRun sequential = WalkWith(service, 1);
    ASSERT_EQ(sequential.outcome.kind, WalkOutcome::kComplete);
    const int asked = service.moduleQueries + service.connectionQueries +
                      static_cast<int>(service.processQueries.size());
    for (unsigned inFlight : {2u, 16u, 64u}) {
        service.moduleQueries = 0;
        service.connectionQueries = 0;
        service.processQueries.clear();
        const WalkRun parallel = WalkWith(service, inFlight);
        EXPECT_EQ(parallel.outcome.kind, WalkOutcome::kComplete) << inFlight;
        EXPECT_EQ(parallel.log, sequential.log) << inFlight;
        EXPECT_TRUE(SameTable(parallel.table, sequential.table)) << inFlight;
        // Nothing asked twice, nothing left out.
        EXPECT_EQ(service.moduleQueries + service.connectionQueries +
                      static_cast<int>(service.processQueries.size()),
                  asked)
            << inFlight;
    }
}

// A query that gets no answer ends the walk at the same place, with the
// same nodes handed on before it, however many were in flight after it.
TEST(ParallelWalk, EndsAtTheSameUnansweredQuery) {
    FakeKeyService service;
    service.modules = MixedKey();
    service.unanswered = {7, 100};
    const WalkRun sequential = WalkWith(service, 1);
    ASSERT_EQ(sequential.outcome.kind, WalkOutcome::kNoAnswer);
    ASSERT_NE(sequential.log.find("module 7"), std::string::npos);
    for (unsigned inFlight : {2u, 16u}) {
        const WalkRun parallel = WalkWith(service, inFlight);
        EXPECT_EQ(parallel.outcome.kind, WalkOutcome::kNoAnswer) << inFlight;
        EXPECT_EQ(parallel.log, sequential.log) << inFlight;
    }
}

// The service restarts while module 0's connections are asked (the queries
// from slot 100 on are held until then): one query at a time reads the
// refusal at module 1's query. With many in flight every module query has
// been answered before the restart; the walk must still fail, not show a
// key whose connections all read as empty.
TEST(ParallelWalk, ARestartMidWalkFailsItAsOneQueryAtATimeDoes) {
    for (unsigned inFlight : {1u, 16u}) {
        FakeKeyService service;
        service.modules = MixedKey();
        service.inFlight = inFlight;
        service.HoldConnectionsFrom(100);
        auto table = std::make_unique<ModuleTable>();
        RecordingSink sink;
        auto walk =
            std::async(std::launch::async, [&] { return Walk(service, 7, *table, sink, {}); });
        while (service.connectionQueries < 100)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        service.knownHandle = 8;
        service.Release();
        const WalkOutcome outcome = walk.get();
        EXPECT_EQ(outcome.kind, WalkOutcome::kRefused) << inFlight;
        EXPECT_EQ(outcome.status, FakeKeyService::kBadHandle) << inFlight;
    }
}

TEST(ParallelWalk, StopsWithQueriesInFlight) {
    FakeKeyService service;
    service.modules = MixedKey();
    service.inFlight = 16;
    service.HoldConnectionsFrom(5);
    auto table = std::make_unique<ModuleTable>();
    RecordingSink sink;
    std::stop_source stop;
    auto walk = std::async(std::launch::async,
                           [&] { return Walk(service, 7, *table, sink, stop.get_token()); });
    while (service.connectionQueries < 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop.request_stop();
    // The held queries end with the stop; the walk returns without them.
    EXPECT_EQ(walk.get().kind, WalkOutcome::kStopped);
    EXPECT_EQ(sink.log.find("connection 0 客户连接情况/0{00-1a-00-00-00-03"), std::string::npos);
}

}  // namespace
}  // namespace manager::test
