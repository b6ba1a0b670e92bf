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
#include "deviceapi/device_api.h"
#include "deviceapi/orvik4.h"
#include "deviceapi/tests/test_support.h"

namespace deviceapi::test {
namespace {

class EnumDevicesTest : public WorkDirTest {
protected:
    // A size query first (no buffer, size 0), then a second call with exactly the room it
    // reported; any other first result, such as no device, returns no records with that result
    // kept.
    std::vector<DeviceContext> EnumerateAll(std::uint32_t* result) {
        std::uint32_t size = 0;
        *result = EnumDevices(nullptr, &size);
        if (*result != kDeviceBufferTooSmall)
            return {};
        // The reported size is in bytes: a reply of 184 bytes of 92-byte records gives two
        // elements.
        std::vector<DeviceContext> records(size / sizeof(DeviceContext));
        *result = EnumDevices(records.data(), &size);
        return records;
    }

    // The log is read once, and each search resumes one character past the last match, so
    // overlapping matches are counted: "aa" occurs twice in "aaa".
    int Count(const std::string& text) const {
        const std::string log = TraceLog();
        int n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }

    // A scenario file of `devices` devices in the work directory.
    std::string Scenario(int devices) const {
        // The file name carries the count, so scenarios of different sizes can serve side by side
        // without overwriting each other.
        const std::string file = dir_ + "/scenario" + std::to_string(devices) + ".ini";
        std::ofstream out(file);
        out << "[server]\ndevices=" << devices << "\n";
        for (int i = 1; i <= devices; ++i) {
            // Device i gets version 0x20000 + i and handle 0x200 + i, and its answer-to-reset ends
            // in the digit i. Device 2, for example, gets version 0x20002 and handle 0x202.
            out << "[device" << i << "]\nversion=" << 0x20000 + i << "\nhandle=" << 0x200 + i
                << "\natr=3B0F00112233445566545256303030303" << i << "\nfile1=ECHO echo\n";
        }
        return file;
    }
};

// A reply with `count` records whose handle words are 0x300 + i.
Bytes RecordsReply(std::uint32_t status, int count) {
    // Every record is zero except its handle word at byte 8. A count of 10 gives 920 bytes with
    // handles 0x300 to 0x309, sent after the status and that byte length.
    Bytes records(count * 92, 0);
    for (int i = 0; i < count; ++i) {
        PutU32(&records, i * 92 + 8, 0x300 + i);
    }
    return Reply({U32(status), U32(static_cast<std::uint32_t>(records.size())), records});
}

// A fixed server has no discovery step; its two records need 184 bytes.
TEST_F(EnumDevicesTest, FixedServerWithTheSizeQuery) {
    SimServer sim;
    ASSERT_TRUE(sim.Started());
    WriteConfig(1, sim.TcpPort());
    std::uint32_t size = 0;
    EXPECT_EQ(EnumDevices(nullptr, &size), kDeviceBufferTooSmall);
    EXPECT_EQ(size, 2 * 92u);
    DeviceContext records[2] = {};
    // 100 bytes holds one record but not two, so the call fails and rewrites the size to the 184
    // needed.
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
    // A null size pointer is refused outright, even with a buffer given.
    EXPECT_EQ(EnumDevices(records, nullptr), kDeviceInvalid);
}

TEST_F(EnumDevicesTest, DiscoveryToTheConfiguredHost) {
    SimServer sim;
    ASSERT_TRUE(sim.Started());
    WriteConfig(sim.UdpPort(), 0);
    DeviceContext records[4] = {};
    std::uint32_t size = sizeof records;
    EXPECT_EQ(EnumDevices(records, &size), kDeviceOk);
    EXPECT_EQ(size, 184u);
    EXPECT_EQ(records[1].dwDeviceVersion, 0x20300u);
}

TEST_F(EnumDevicesTest, NoDeviceAnywhere) {
    TraceAll();
    ScriptedServer server([](const Bytes&) { return Reply({U32(18)}); });
    WriteConfig(1, server.Port());
    std::uint32_t size = 0;
    EXPECT_EQ(EnumDevices(nullptr, &size), kDeviceNotFound);
    // No device means no size to report, so the size is zeroed.
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(Count("Kestrin: 主机返回未发现设备!\r\n"), 1);
    // The request: the caller's size (0) and the developer identifier.
    EXPECT_EQ(server.Received().at(0), FromHex("0100 0A00 17000000 02000000"
                                               "04000000 00000000 03000000 414C4C"
                                               "0000000000000000"));
}

// Slots are numbered across servers in the order discovery named them: the first server's two take
// slots 0 and 1, and the second's three take slots 2 to 4. This is why the versions restart at
// 0x20001.
TEST_F(EnumDevicesTest, SlotIndexesRunAcrossServers) {
    SimServer first(Scenario(2)), second(Scenario(3));
    ASSERT_TRUE(first.Started() && second.Started());
    ScriptedDiscovery discovery({first.TcpPort(), second.TcpPort()});
    WriteConfig(discovery.Port(), 0);
    std::uint32_t result = 0;
    const std::vector<DeviceContext> records = EnumerateAll(&result);
    ASSERT_EQ(result, kDeviceOk);
    // Each call sends the 12-byte discovery request: version 1, command 10.
    EXPECT_EQ(discovery.Received().at(0), FromHex("0100 0A00 00000000 00000000"));
    ASSERT_EQ(records.size(), 5u);
    const std::uint32_t versions[] = {0x20001, 0x20002, 0x20001, 0x20002, 0x20003};
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(records[i].dwSlotIndex, i);
        EXPECT_EQ(records[i].dwDeviceVersion, versions[i]);
        // Each record's server, as the console lists it.
        const auto server = ProcessDeviceApi().SlotServer(i);
        ASSERT_TRUE(server.has_value());
        EXPECT_EQ(server->port, i < 2 ? first.TcpPort() : second.TcpPort());
        EXPECT_EQ(server->address[0], 127);
    }
    // One past the last slot has no server.
    EXPECT_FALSE(ProcessDeviceApi().SlotServer(5).has_value());
}

// Nine servers named in turn. The closed port gives the one connect failure. Reset, empty,
// noCount, wideStatus, cut and shortItem each give a receive failure. The status-18 server gives
// the one not-found line, and only the last yields a record, at slot 0.
TEST_F(EnumDevicesTest, EachFailingServerIsSkippedWithItsTraceLine) {
    TraceAll();
    auto reply = [](Answer answer) {
        return [answer](const Bytes&) { return std::optional<Answer>(answer); };
    };
    Bytes runsPast = RecordsReply(0, 1);
    runsPast.resize(runsPast.size() - 10);  // item 3 cut short in transit, then the end
    // The count says two records, but only one record's bytes follow.
    Bytes shortRecords = Reply({U32(0), U32(2 * 92), Bytes(92, 0)});
    ScriptedServer reset([](const Bytes&) { return std::nullopt; });
    ScriptedServer empty(reply(Reply({})));
    ScriptedServer noCount(reply(Reply({U32(0)})));
    // The status item is 8 bytes wide where the reply format uses 4.
    ScriptedServer wideStatus(reply(Reply({Bytes(8, 0), U32(92), Bytes(92, 0)})));
    ScriptedServer cut(reply(Answer(runsPast, true)));
    ScriptedServer shortItem(reply(shortRecords));
    ScriptedServer none(reply(Reply({U32(18)})));
    ScriptedServer good(reply(RecordsReply(0, 1)));
    ScriptedDiscovery discovery({ClosedLoopbackPort(), reset.Port(), empty.Port(), noCount.Port(),
                                 wideStatus.Port(), cut.Port(), shortItem.Port(), none.Port(),
                                 good.Port()});
    WriteConfig(discovery.Port(), 0);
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
    ASSERT_TRUE(sim.Started());
    ScriptedServer full([](const Bytes&) {
        return std::optional<Bytes>(Reply({U32(17), U32(3 * 92)}));
    });
    ScriptedDiscovery discovery({sim.TcpPort(), full.Port()});
    WriteConfig(discovery.Port(), 0);
    DeviceContext records[2] = {};
    std::uint32_t size = sizeof records;
    EXPECT_EQ(EnumDevices(records, &size), kDeviceBufferTooSmall);
    EXPECT_EQ(size, 5 * 92u);
    EXPECT_EQ(Count("主机返回缓冲区不足!"), 1);
}

// A server that says its records do not fit a room they fit has sent none:
// it is skipped, and the good server beside it is listed alone.
TEST_F(EnumDevicesTest, StatusSeventeenOfRecordsThatFitIsNotBelieved) {
    // 127 × 92 bytes fits the caller's room exactly, so a status of 17 for it contradicts itself
    // and the server's answer is dropped.
    TraceAll();
    ScriptedServer liar([](const Bytes&) {
        return std::optional<Answer>(Reply({U32(17), U32(127 * 92)}));
    });
    SimServer good;
    ASSERT_TRUE(good.Started());
    ScriptedDiscovery discovery({liar.Port(), good.TcpPort()});
    WriteConfig(discovery.Port(), 0);
    std::vector<DeviceContext> records(127);
    std::uint32_t size = 127 * 92;
    EXPECT_EQ(EnumDevices(records.data(), &size), kDeviceOk);
    EXPECT_EQ(size, 2 * 92u);
    EXPECT_EQ(records[0].dwHandle, 0x101u);
    EXPECT_EQ(records[1].dwHandle, 0x102u);
    EXPECT_EQ(Count("主机返回缓冲区不足，但其设备记录放得下，跳过该主机!"), 1);
    // A size query believes it (nothing fits no room), up to the table's
    // 127; the call with that room then finds the good server's two.
    size = 0;
    // With no room at all, the liar's claim is taken as the size needed.
    EXPECT_EQ(EnumDevices(nullptr, &size), kDeviceBufferTooSmall);
    EXPECT_EQ(size, 127 * 92u);
    EXPECT_EQ(EnumDevices(records.data(), &size), kDeviceOk);
    EXPECT_EQ(size, 2 * 92u);
}

// More than twenty servers: every one is asked (one that answers discovery
// late is not left out), and the records stop at the table's 127.
TEST_F(EnumDevicesTest, EveryServerIsAskedAndAtMost127RecordsKept) {
    // 25 servers of ten records each offer 250. Only 127 are kept, but every server must still be
    // asked once.
    std::vector<std::unique_ptr<ScriptedServer>> many;
    std::vector<std::uint16_t> ports;
    for (int i = 0; i < 25; ++i) {
        many.push_back(std::make_unique<ScriptedServer>(
            [](const Bytes&) { return std::optional<Answer>(RecordsReply(0, 10)); }));
        ports.push_back(many.back()->Port());
    }
    ScriptedDiscovery discovery(ports);
    WriteConfig(discovery.Port(), 0);
    std::vector<DeviceContext> records(200);
    std::uint32_t size = static_cast<std::uint32_t>(records.size() * sizeof(DeviceContext));
    EXPECT_EQ(EnumDevices(records.data(), &size), kDeviceOk);
    EXPECT_EQ(size, 127 * 92u);
    int requests = 0;
    for (const auto& server : many)
        requests += server->Requests();
    EXPECT_EQ(requests, 25);
    EXPECT_EQ(records[126].dwSlotIndex, 126u);
    // Slot 126 is the 7th record of the 13th server (126 = 12 × 10 + 6), so its handle word is
    // 0x306.
    EXPECT_EQ(records[126].dwHandle, 0x306u);
}

// The same server named twice must not double its devices: two, not four.
TEST_F(EnumDevicesTest, AServerThatAnswersDiscoveryTwiceIsListedOnce) {
    // Twice from a scripted peer, and from the stand-in told to.
    SimServer sim;
    ASSERT_TRUE(sim.Started());
    ScriptedDiscovery discovery({sim.TcpPort(), sim.TcpPort()});
    WriteConfig(discovery.Port(), 0);
    std::uint32_t result = 0;
    EXPECT_EQ(EnumerateAll(&result).size(), 2u);
    EXPECT_EQ(result, kDeviceOk);

    std::ofstream(dir_ + "/twice.ini") << "[server]\ndevices=1\ndiscovery_answers=2\n"
                                       << "[device1]\natr=3B0F00112233445566545256303030303"
                                          "1\nfile1=ECHO echo\n";
    SimServer twice(dir_ + "/twice.ini");
    ASSERT_TRUE(twice.Started());
    WriteConfig(twice.UdpPort(), 0);
    const std::vector<DeviceContext> records = EnumerateAll(&result);
    EXPECT_EQ(result, kDeviceOk);
    EXPECT_EQ(records.size(), 1u);
}

// HOSTADDR here is a name to resolve rather than a dotted address.
TEST_F(EnumDevicesTest, HostAddressMayBeAName) {
    SimServer sim;
    ASSERT_TRUE(sim.Started());
    std::ofstream(dir_ + "/qv7cli.ini")
        << "[NET_CONFIG]\nHOSTADDR=localhost\nTCPPORT=" << sim.TcpPort() << "\n";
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
    // A nonzero size going in must still come back as 0 when the host cannot be found.
    std::uint32_t size = 1234;
    EXPECT_EQ(EnumDevices(nullptr, &size), kDeviceNotFound);
    EXPECT_EQ(size, 0u);
    // The trace line ends with the name that failed, so the count matches only this host.
    EXPECT_EQ(Count("无法解析主机名" + name), 1);
}

}  // namespace
}  // namespace deviceapi::test
