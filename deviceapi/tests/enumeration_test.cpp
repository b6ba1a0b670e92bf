// EnumDevices against the stand-in server and scripted peers on loopback.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "deviceapi/common/debug_log.h"
#include "deviceapi/orvik4.h"
#include "deviceapi/tests/test_support.h"

namespace deviceapi {
namespace {

using testing::Bytes;
using testing::Reply;
using testing::ScriptedDiscovery;
using testing::ScriptedServer;
using testing::SimServer;
using testing::U32;

class EnumDevicesTest : public testing::WorkDirTest {
protected:
    std::vector<DeviceContext> EnumerateAll(std::uint32_t* result) {
        std::uint32_t size = 0;
        *result = EnumDevices(nullptr, &size);
        if (*result != kDeviceBufferTooSmall)
            return {};
        std::vector<DeviceContext> records(size / sizeof(DeviceContext));
        *result = EnumDevices(records.data(), &size);
        return records;
    }

    int Count(const std::string& text) const {
        const std::string log = TraceLog();
        int n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }

    // A scenario file of `devices` devices in the work directory.
    std::string Scenario(int devices) const {
        const std::string file = dir_ + "/scenario" + std::to_string(devices) + ".ini";
        std::ofstream out(file);
        out << "[server]\ndevices=" << devices << "\n";
        for (int i = 1; i <= devices; ++i) {
            out << "[device" << i << "]\nversion=" << 0x20000 + i << "\nhandle=" << 0x200 + i
                << "\natr=3B0F00112233445566545256303030303" << i << "\nfile1=ECHO echo\n";
        }
        return file;
    }
};

// A reply with `count` records whose handle words are 0x300 + i.
Bytes RecordsReply(std::uint32_t status, int count) {
    Bytes records(count * sizeof(DeviceContext), 0);
    for (int i = 0; i < count; ++i) {
        StoreLe32(records.data() + i * sizeof(DeviceContext) + 8, 0x300 + i);
    }
    return Reply({U32(status), U32(static_cast<std::uint32_t>(records.size())), records});
}

TEST_F(EnumDevicesTest, FixedServerWithTheSizeQuery) {
    SimServer sim;
    ASSERT_TRUE(sim.started());
    WriteConfig(1, sim.tcp());
    std::uint32_t size = 0;
    EXPECT_EQ(EnumDevices(nullptr, &size), kDeviceBufferTooSmall);
    EXPECT_EQ(size, 2 * 92u);
    DeviceContext records[2] = {};
    size = 100;
    EXPECT_EQ(EnumDevices(records, &size), kDeviceBufferTooSmall);
    EXPECT_EQ(size, 184u);
    EXPECT_EQ(EnumDevices(records, &size), kDeviceOk);
    EXPECT_EQ(size, 184u);
    EXPECT_EQ(records[0].dwSlotIndex, 0u);
    EXPECT_EQ(records[1].dwSlotIndex, 1u);
    EXPECT_EQ(records[0].dwDeviceVersion, 0x20001u);
    EXPECT_EQ(records[1].dwDeviceVersion, 0x20300u);
    EXPECT_EQ(records[0].dwHandle, 0x101u);
    EXPECT_EQ(records[0].bAtr[0], 0x3B);
    EXPECT_EQ(EnumDevices(records, nullptr), kDeviceInvalid);
}

TEST_F(EnumDevicesTest, DiscoveryToTheConfiguredHost) {
    SimServer sim;
    ASSERT_TRUE(sim.started());
    WriteConfig(sim.udp(), 0);
    DeviceContext records[4] = {};
    std::uint32_t size = sizeof records;
    EXPECT_EQ(EnumDevices(records, &size), kDeviceOk);
    EXPECT_EQ(size, 184u);
    EXPECT_EQ(records[1].dwDeviceVersion, 0x20300u);
}

TEST_F(EnumDevicesTest, NoDeviceAnywhere) {
    TraceAll();
    ScriptedServer server([](const DeviceMessage&, std::size_t) { return Reply({U32(18)}); });
    WriteConfig(1, server.port());
    std::uint32_t size = 0;
    EXPECT_EQ(EnumDevices(nullptr, &size), kDeviceNotFound);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(Count("Kestrin: 主机返回未发现设备!\r\n"), 1);
    // The request: the caller's size and the developer identifier.
    const Bytes request = server.received().at(0);
    const Bytes expected = Reply({U32(0), Bytes{'A', 'L', 'L'}});
    EXPECT_EQ(Bytes(request.begin(), request.begin() + 12),
              Bytes({1, 0, 10, 0, 23, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(request.size(), 35u);
    EXPECT_EQ(Bytes(request.begin() + 12, request.begin() + 27),
              Bytes(expected.begin() + 12, expected.end() - 8));  // without the closing zeros
}

TEST_F(EnumDevicesTest, SlotIndexesRunAcrossServers) {
    SimServer first(Scenario(2)), second(Scenario(3));
    ASSERT_TRUE(first.started() && second.started());
    ScriptedDiscovery discovery({first.tcp(), second.tcp()});
    WriteConfig(discovery.port(), 0);
    std::uint32_t result = 0;
    const std::vector<DeviceContext> records = EnumerateAll(&result);
    ASSERT_EQ(result, kDeviceOk);
    ASSERT_EQ(records.size(), 5u);
    const std::uint32_t versions[] = {0x20001, 0x20002, 0x20001, 0x20002, 0x20003};
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(records[i].dwSlotIndex, i);
        EXPECT_EQ(records[i].dwDeviceVersion, versions[i]);
    }
}

TEST_F(EnumDevicesTest, EachFailingServerIsSkippedWithItsTraceLine) {
    TraceAll();
    auto reply = [](testing::Answer answer) {
        return [answer](const DeviceMessage&, std::size_t) {
            return std::optional<testing::Answer>(answer);
        };
    };
    Bytes runsPast = RecordsReply(0, 1);
    runsPast.resize(runsPast.size() - 10);  // item 3 cut short in transit, then the end
    Bytes shortRecords = Reply({U32(0), U32(2 * 92), Bytes(92, 0)});
    ScriptedServer reset([](const DeviceMessage&, std::size_t) { return std::nullopt; });
    ScriptedServer empty(reply(Reply({})));
    ScriptedServer noCount(reply(Reply({U32(0)})));
    ScriptedServer wideStatus(reply(Reply({Bytes(8, 0), U32(92), Bytes(92, 0)})));
    ScriptedServer cut(reply(testing::Answer(runsPast, true)));
    ScriptedServer shortItem(reply(shortRecords));
    ScriptedServer none(reply(Reply({U32(18)})));
    ScriptedServer good(reply(RecordsReply(0, 1)));
    ScriptedDiscovery discovery({testing::ClosedLoopbackPort(), reset.port(), empty.port(),
                                 noCount.port(), wideStatus.port(), cut.port(), shortItem.port(),
                                 none.port(), good.port()});
    WriteConfig(discovery.port(), 0);
    DeviceContext records[3] = {};
    std::uint32_t size = sizeof records;
    EXPECT_EQ(EnumDevices(records, &size), kDeviceOk);
    EXPECT_EQ(size, 92u);
    EXPECT_EQ(records[0].dwSlotIndex, 0u);
    EXPECT_EQ(records[0].dwHandle, 0x300u);
    EXPECT_EQ(Count("连接主机失败!"), 1);
    EXPECT_EQ(Count("从主机接收数据失败!"), 6);
    EXPECT_EQ(Count("主机返回未发现设备!"), 1);
}

TEST_F(EnumDevicesTest, StatusSeventeenCountsTheServersDevices) {
    TraceAll();
    SimServer sim;
    ASSERT_TRUE(sim.started());
    ScriptedServer full([](const DeviceMessage&, std::size_t) {
        return std::optional<Bytes>(Reply({U32(17), U32(3 * 92)}));
    });
    ScriptedDiscovery discovery({sim.tcp(), full.port()});
    WriteConfig(discovery.port(), 0);
    DeviceContext records[2] = {};
    std::uint32_t size = sizeof records;
    EXPECT_EQ(EnumDevices(records, &size), kDeviceBufferTooSmall);
    EXPECT_EQ(size, 5 * 92u);
    EXPECT_EQ(Count("主机返回缓冲区不足!"), 1);
}

TEST_F(EnumDevicesTest, AtMostTwentyServersAnd127Records) {
    std::vector<std::unique_ptr<ScriptedServer>> many;
    std::vector<std::uint16_t> ports;
    for (int i = 0; i < 25; ++i) {
        many.push_back(std::make_unique<ScriptedServer>([](const DeviceMessage&, std::size_t) {
            return std::optional<testing::Answer>(RecordsReply(0, 10));
        }));
        ports.push_back(many.back()->port());
    }
    ScriptedDiscovery discovery(ports);
    WriteConfig(discovery.port(), 0);
    std::vector<DeviceContext> records(200);
    std::uint32_t size = static_cast<std::uint32_t>(records.size() * sizeof(DeviceContext));
    EXPECT_EQ(EnumDevices(records.data(), &size), kDeviceOk);
    EXPECT_EQ(size, 127 * 92u);
    int requests = 0;
    for (const auto& server : many)
        requests += server->requests();
    EXPECT_EQ(requests, 20);
    EXPECT_EQ(records[126].dwSlotIndex, 126u);
    EXPECT_EQ(records[126].dwHandle, 0x306u);
}

TEST_F(EnumDevicesTest, AServerThatAnswersDiscoveryTwiceIsListedOnce) {
    // Twice from a scripted peer, and from the stand-in told to.
    SimServer sim;
    ASSERT_TRUE(sim.started());
    ScriptedDiscovery discovery({sim.tcp(), sim.tcp()});
    WriteConfig(discovery.port(), 0);
    std::uint32_t result = 0;
    EXPECT_EQ(EnumerateAll(&result).size(), 2u);
    EXPECT_EQ(result, kDeviceOk);

    std::ofstream(dir_ + "/twice.ini") << "[server]\ndevices=1\ndiscovery_answers=2\n"
                                       << "[device1]\natr=3B0F00112233445566545256303030303"
                                          "1\nfile1=ECHO echo\n";
    SimServer twice(dir_ + "/twice.ini");
    ASSERT_TRUE(twice.started());
    WriteConfig(twice.udp(), 0);
    const std::vector<DeviceContext> records = EnumerateAll(&result);
    EXPECT_EQ(result, kDeviceOk);
    EXPECT_EQ(records.size(), 1u);
}

TEST_F(EnumDevicesTest, HostAddressMayBeAName) {
    SimServer sim;
    ASSERT_TRUE(sim.started());
    std::ofstream(dir_ + "/qv7cli.ini")
        << "[NET_CONFIG]\nHOSTADDR=localhost\nTCPPORT=" << sim.tcp() << "\n";
    std::uint32_t result = 0;
    EXPECT_EQ(EnumerateAll(&result).size(), 2u);
    EXPECT_EQ(result, kDeviceOk);
}

TEST_F(EnumDevicesTest, AHostNameThatDoesNotResolveIsNoDeviceWithATraceLine) {
    TraceAll();
    // A label over 63 characters: the resolver refuses it without asking a
    // name server, so no query leaves the machine.
    const std::string name = std::string(64, 'n') + ".invalid";
    std::ofstream(dir_ + "/qv7cli.ini") << "[NET_CONFIG]\nHOSTADDR=" << name << "\nTCPPORT=7901\n";
    std::uint32_t size = 1234;
    EXPECT_EQ(EnumDevices(nullptr, &size), kDeviceNotFound);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(Count("无法解析主机名" + name), 1);
}

}  // namespace
}  // namespace deviceapi
