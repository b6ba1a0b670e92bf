// The walk against an in-memory key service: what it asks and the tree it
// builds.
#include <gtest/gtest.h>

#include <memory>

#include "manager/core/tree_output.h"
#include "manager/core/walk.h"
#include "manager/tests/fake_key_service.h"

namespace manager::test {
namespace {

// Runs Walk against FakeKeyService, which answers from its modules map and counts or records every
// query. The results are compared two ways: the tree built in a TreeCollector, rendered by
// TreeToText, and the ModuleTable the walk fills. WalkText runs one walk with handle 7 and expects
// it to complete. The tests cover which modules and connections are shown or hidden, how many
// module, connection and process queries a walk makes, and what reaches the table. They also check
// that a stop token set beforehand ends the walk before any query, and how a failed walk is
// classified and worded. Setting knownHandle to 8 makes the fake refuse handle 7, and silent makes
// it give no answer.
std::string WalkText(FakeKeyService& service, ModuleTable& table) {
    TreeCollector tree;
    EXPECT_EQ(Walk(service, 7, table, tree, {}).kind, WalkOutcome::kComplete);
    return TreeToText(tree.Root());
}

// tree is the expected TreeToText output: one node per line, two spaces per level.
struct Scenario {
    const char* name;
    std::map<int, FakeModule> modules;
    const char* tree;
};

class WalkScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(WalkScenario, BuildsTheTreeTexts) {
    FakeKeyService service;
    service.modules = GetParam().modules;
    auto table = std::make_unique<ModuleTable>();
    EXPECT_EQ(WalkText(service, *table), GetParam().tree);
}

// pids maps a process slot index to the id the fake reports for that slot. The other fields are,
// in order, address, last-connect time, the count shown as the shared-connection leaf, and use
// state.
FakeConnection Client(std::array<std::uint8_t, 6> address, std::uint32_t time, std::uint32_t count,
                      std::uint8_t state, std::map<std::uint32_t, std::uint32_t> pids) {
    return {{address, time, count, state}, std::move(pids)};
}

std::vector<Scenario> Scenarios() {
    // The only zero field here is the use state, and the UnusedSlotIsHidden case expects this slot
    // to be absent from the tree.
    const FakeConnection unused = Client({1, 2, 3, 4, 5, 6}, 1, 1, 0, {{0, 9}});
    const FakeConnection privateClient = Client({0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e}, 0, 1, 1, {});
    const FakeConnection sharedClient =
        Client({0xff, 0xee, 0, 0, 0, 1}, 1299346200, 3, 2, {{0, 4321}, {2, 0xFFFFFFFF}});
    // A FakeModule's first three numbers are shared, current and max connections. These cases show
    // a module only when both current and max are non-zero. A private module lists process slot 0
    // even when its id is 0. A shared one skips zero ids and prints 0xFFFFFFFF as -1.
    return {
        Scenario{"AllZeros", {}, "加密锁\n"},
        Scenario{"MaxWithoutCurrentIsHidden", {{4, FakeModule{{1, 0, 5}, {}}}}, "加密锁\n"},
        Scenario{"CurrentWithoutMaxIsHidden", {{4, FakeModule{{1, 3, 0}, {}}}}, "加密锁\n"},
        Scenario{"ModuleLeavesInOrder",
                 {{12, FakeModule{{0, 1, 5}, {}}}},
                 "加密锁\n  Module12\n    私有打开\n    当前连接数:1\n    最大连接数:5\n"},
        Scenario{"UnusedSlotIsHidden",
                 {{0, FakeModule{{1, 1, 5}, {{3, unused}}}}},
                 "加密锁\n  Module0\n    共享打开\n    当前连接数:1\n    最大连接数:5\n"},
        Scenario{
            "PrivateModuleShowsSlotZeroEvenWhenZero",
            {{3, FakeModule{{0, 1, 1}, {{0, privateClient}}}}},
            "加密锁\n  Module3\n    私有打开\n    当前连接数:1\n    最大连接数:1\n"
            "    客户连接情况\n      00-1a-2b-3c-4d-5e\n      最近连接时间:1970-01-01 08:00:00\n"
            "      共享连接数:1\n      使用状态:1\n      正在使用的进程ID\n        0\n"},
        Scenario{
            "SharedModuleSkipsZeroIdsAndShowsNegativeIds",
            {{63, FakeModule{{1, 2, 8}, {{511, sharedClient}}}}},
            "加密锁\n  Module63\n    共享打开\n    当前连接数:2\n    最大连接数:8\n"
            "    客户连接情况\n      ff-ee-00-00-00-01\n      最近连接时间:2011-03-06 01:30:00\n"
            "      共享连接数:3\n      使用状态:2\n      正在使用的进程ID\n        4321\n        "
            "-1\n"}};
}

INSTANTIATE_TEST_SUITE_P(Trees, WalkScenario, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Walk, AsksEveryModuleAndEverySlotOfShownModules) {
    FakeKeyService service;
    service.modules[5] = FakeModule{{0, 1, 1}, {}};
    auto table = std::make_unique<ModuleTable>();
    WalkText(service, *table);
    // All 64 module numbers are asked, though only module 5 exists. Only the shown module then
    // gets its 512 connection slots asked.
    EXPECT_EQ(service.moduleQueries, 64);
    EXPECT_EQ(service.connectionQueries, 512);
    // Private: one process query (index 0) per connection number.
    ASSERT_EQ(service.processQueries.size(), 512u);
    // Each query records module, connection slot and process index, so the last one is slot 511's
    // index 0.
    EXPECT_EQ(service.processQueries.back(), (std::array<std::uint32_t, 3>{5, 511, 0}));
}

TEST(Walk, SharedConnectionOfThreeHundredProcessesAsksSlotsUpTo254) {
    FakeKeyService service;
    FakeConnection c = Client({}, 0, 300, 1, {});
    for (std::uint32_t k = 0; k < 300; ++k)
        c.pids[k] = 1000 + k;
    // The shared count is 300, but the process index asked stops at 254: 255 queries in all, and
    // 255 leaves.
    service.modules[1] = FakeModule{{1, 1, 1}, {{0, c}}};
    auto table = std::make_unique<ModuleTable>();
    TreeCollector tree;
    Walk(service, 7, *table, tree, {});

    // Only queries for connection slot 0 count here; the other 511 slots also get one query each.
    std::uint32_t highest = 0;
    int askedForSlot0 = 0;
    for (const auto& q : service.processQueries) {
        if (q[1] != 0)
            continue;
        ++askedForSlot0;
        highest = std::max(highest, q[2]);
    }
    EXPECT_EQ(askedForSlot0, 255);
    EXPECT_EQ(highest, 254u);
    // Module 1 is the first child, its connection node the fourth (after three leaves), and the
    // process-id node the fifth child under that.
    const TreeNode& processes = tree.Root().children[0].children[3].children[4];
    ASSERT_EQ(processes.children.size(), 255u);
    EXPECT_EQ(processes.children.back().text, "1254");
    EXPECT_EQ(table->modules[1].connections[0].processIds[254], 1254u);
}

TEST(Walk, ProcessLeavesNeverShowIdsFromAnEarlierWalk) {
    FakeKeyService service;
    service.modules[2] = FakeModule{{1, 1, 4}, {{0, Client({}, 0, 2, 1, {{0, 77}, {1, 88}})}}};
    auto table = std::make_unique<ModuleTable>();
    EXPECT_NE(WalkText(service, *table).find("        77\n        88\n"), std::string::npos);

    // Slot 0 now reports 0, which a shared module skips, so 77 would appear only if an id from the
    // first walk survived in the table.
    service.modules[2].connections[0].pids = {{1, 99}};
    const std::string second = WalkText(service, *table);
    EXPECT_EQ(second.find("77"), std::string::npos) << second;
    EXPECT_NE(second.find("正在使用的进程ID\n        99\n"), std::string::npos) << second;
}

TEST(Walk, StoresTheRepliesInTheModuleTable) {
    FakeKeyService service;
    service.modules[9] =
        FakeModule{{1, 2, 6}, {{40, Client({1, 2, 3, 4, 5, 6}, 1234, 1, 3, {{0, 55}})}}};
    auto table = std::make_unique<ModuleTable>();
    WalkText(service, *table);
    // The table is indexed by module number and then by connection slot.
    const ModuleSlot& m = table->modules[9];
    EXPECT_EQ(m.shared, 1u);
    EXPECT_EQ(m.currentConnections, 2u);
    EXPECT_EQ(m.maxConnections, 6u);
    const ConnectionSlot& c = m.connections[40];
    EXPECT_EQ(c.adapterAddress, (std::array<std::uint8_t, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(c.lastConnectTime, 1234u);
    EXPECT_EQ(c.useState, 3);
    EXPECT_EQ(c.processIds[0], 55u);
}

TEST(Walk, StopsWhenAskedTo) {
    FakeKeyService service;
    service.modules[0] = FakeModule{{0, 1, 1}, {}};
    auto table = std::make_unique<ModuleTable>();
    TreeCollector tree;
    std::stop_source stop;
    stop.request_stop();
    // The token is set before the call, so the walk returns kStopped before asking anything.
    EXPECT_EQ(Walk(service, 7, *table, tree, stop.get_token()).kind, WalkOutcome::kStopped);
    EXPECT_EQ(service.moduleQueries, 0);
}

// A walk whose queries fail ends there and says how: a service that does not
// answer, or one that refuses the handle (as after a restart); a refusal of
// a process that a slot does not have is no failure.
TEST(Walk, EndsAtTheFirstFailureAndSaysWhy) {
    FakeKeyService service;
    service.modules[0] = FakeModule{{0, 1, 1}, {}};
    auto table = std::make_unique<ModuleTable>();
    TreeCollector tree;

    // The fake knows handle 8 but the walk uses 7, so the first module query fails and the walk
    // stops after it. The reason text carries the status in hex.
    service.knownHandle = 8;
    WalkOutcome outcome = Walk(service, 7, *table, tree, {});
    EXPECT_EQ(outcome.kind, WalkOutcome::kRefused);
    EXPECT_EQ(outcome.status, FakeKeyService::kBadHandle);
    EXPECT_EQ(service.moduleQueries, 1);
    EXPECT_EQ(WalkFailureReason(outcome), "网络锁服务拒绝了锁句柄（0xF0000005），可能已重新启动");

    service.knownHandle = 0;
    service.silent = true;
    outcome = Walk(service, 7, *table, tree, {});
    EXPECT_EQ(outcome.kind, WalkOutcome::kNoAnswer);
    // moduleQueries accumulates across both walks, so 2 means this walk, too, ended after its
    // first query.
    EXPECT_EQ(service.moduleQueries, 2);
    EXPECT_EQ(WalkFailureReason(outcome), "网络锁服务没有应答");
}

TEST(TreeOutput, JsonEscapesAndNests) {
    TreeNode root{"a\"b", kImageBranch, {{"加密锁", kImageLeaf, {}}}};
    // The quote is escaped, the non-ASCII text passes through as is, the image field is not
    // written, and the output ends with a newline.
    EXPECT_EQ(TreeToJson(root),
              "{\"text\":\"a\\\"b\",\"children\":[{\"text\":\"加密锁\",\"children\":[]}]}\n");
}

}  // namespace
}  // namespace manager::test
