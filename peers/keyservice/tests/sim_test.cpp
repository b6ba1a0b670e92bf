// keyservice-sim served to the client library over loopback, and its
// scenario reader.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "keyclient/keyclient.h"
#include "keyclient/packet.h"
#include "keyclient/records.h"
#include "keyclient/session.h"
#include "keyclient/tests/fake_service.h"
#include "peers/keyservice/key_service.h"
#include "peers/keyservice/scenario.h"
#include "peers/keyservice/sim_process.h"
#include "peers/keyservice/wire.h"

namespace keyservice::test {
namespace {

using keyclient::test::TempDir;

const std::string kScenarios = std::string(NETKEY_SOURCE_DIR) + "/peers/keyservice/scenarios/";
constexpr std::uint32_t kDemoHandle = 0x4B530001;

struct Slot {
    keyclient::ConnectionRecord record;
    std::vector<std::uint32_t> pids;
};

struct Walk {
    std::vector<unsigned> modules;  // shown ones
    std::vector<std::pair<unsigned, std::vector<std::pair<unsigned, Slot>>>> slots;
    unsigned requests = 0;
};

class Sim : public ::testing::Test {
protected:
    void Serve(const std::string& scenario, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--scenario", kScenarios + scenario, "--port", "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        sim_ = std::make_unique<SimProcess>(args);
        ASSERT_TRUE(sim_->Ready()) << sim_->Log();
        Connect(keyclient::test::ClientConfig(sim_->TcpPort(), sim_->UdpPort()));
    }
    void Connect(const std::string& config) {
        dir_.Write("clicfg.ini", config);
        keyclient::SessionSetup setup;
        setup.configFolders = {dir_.Path()};
        setup.keepAliveInterval = std::chrono::hours(1);
        setup.adapterAddress = [](platform::HardwareAddress* a, std::string*) {
            *a = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
            return true;
        };
        client_ = std::make_unique<keyclient::Session>(std::move(setup));
    }
    std::uint32_t FindAndOpen(const char* vendorId = "00000000") {
        std::uint32_t value = 0;
        const std::uint32_t found = client_->FindKeyService(vendorId, &value);
        if (found != keyclient::KS_OK) {
            return found;
        }
        return client_->OpenKeyService(&handle_, 1);
    }
    // The console's walk: every module, every slot of a shown module, and
    // the processes of each slot.
    Walk WalkKey() {
        Walk w;
        std::uint8_t out[keyclient::kMaxReplyData];
        std::uint32_t length = 0;
        auto query = [&](auto call) {
            std::fill(std::begin(out), std::end(out), 0);
            call();
            ++w.requests;
            return std::span<const std::uint8_t>(out);
        };
        for (unsigned m = 0; m < keyclient::kModuleCount; ++m) {
            const auto module = static_cast<std::uint8_t>(m);
            const keyclient::ModuleRecord shown = keyclient::DecodeModuleData(
                query([&] { client_->QueryModule(handle_, module, out, &length); }));
            if (shown.currentConnections == 0 || shown.maxConnections == 0) {
                continue;
            }
            w.modules.push_back(m);
            std::vector<std::pair<unsigned, Slot>> slots;
            for (unsigned s = 0; s < keyclient::kSlotCount; ++s) {
                Slot slot{keyclient::DecodeConnectionData(query(
                              [&] { client_->QueryConnection(handle_, module, out, &length, s); })),
                          {}};
                const unsigned count = shown.openMode != 0 ? slot.record.processCount : 1;
                for (unsigned i = 0; i < count && i < keyclient::kProcessIndexCount; ++i) {
                    slot.pids.push_back(keyclient::DecodeProcessData(query([&] {
                        client_->QueryConnectionProcess(handle_, module, out, &length, s, i);
                    })));
                }
                if (slot.record.useState != 0) {
                    slots.emplace_back(s, slot);
                }
            }
            w.slots.emplace_back(m, std::move(slots));
        }
        return w;
    }
    std::uint32_t DemoTime(const char* text) {
        std::tm t{};
        strptime(text, "%Y-%m-%d %H:%M:%S", &t);
        return static_cast<std::uint32_t>(timegm(&t));
    }

    TempDir dir_;
    std::unique_ptr<SimProcess> sim_;
    std::unique_ptr<keyclient::Session> client_;
    std::uint32_t handle_ = 0;
};

TEST_F(Sim, WalksTheDemoKey) {
    Serve("demo.ini");
    ASSERT_EQ(FindAndOpen(), keyclient::KS_OK);
    EXPECT_EQ(handle_, kDemoHandle);
    const Walk w = WalkKey();
    ASSERT_EQ(w.modules, (std::vector<unsigned>{0, 1, 5})) << sim_->Log();
    const auto& module0 = w.slots[0].second;
    ASSERT_EQ(module0.size(), 3u);
    EXPECT_EQ(module0[0].first, 0u);
    EXPECT_EQ(module0[0].second.record.adapterAddress[5], 0x5e);
    EXPECT_EQ(module0[0].second.record.lastConnectTime, DemoTime("2026-12-12 08:15:02"));
    EXPECT_EQ(module0[0].second.pids, (std::vector<std::uint32_t>{4120, 4388, 5012}));
    EXPECT_EQ(module0[2].first, 3u);
    // Module 5's slot 2 is not in use and is not shown.
    ASSERT_EQ(w.slots[2].second.size(), 1u);
    EXPECT_EQ(w.slots[1].second[0].second.pids, (std::vector<std::uint32_t>{3304}));
}

TEST_F(Sim, FindsOnlyTheVendorIdsItServes) {
    Serve("demo.ini");
    EXPECT_EQ(FindAndOpen("12345678"), kStatusNoKey);
    EXPECT_EQ(FindAndOpen("00000000"), keyclient::KS_OK);
}

TEST_F(Sim, DeleteChecksTheLoginAndRemovesAProcessOrAConnection) {
    Serve("demo.ini");
    ASSERT_EQ(FindAndOpen(), keyclient::KS_OK);
    const std::uint8_t second[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x61};
    const std::uint8_t first[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    EXPECT_EQ(client_->DeleteConnection(handle_, 0, second, 0, "admin", "wrong"),
              keyclient::KS_BAD_LOGIN);
    EXPECT_EQ(client_->DeleteConnection(handle_, 0, second, 2216, "admin", "kestrin"),
              keyclient::KS_DELETED);
    EXPECT_EQ(client_->DeleteConnection(handle_, 0, first, 4388, "admin", "kestrin"),
              keyclient::KS_DELETED);
    EXPECT_EQ(client_->DeleteConnection(handle_, 0, first, 4388, "admin", "kestrin"),
              kStatusNoConnection);
    const Walk w = WalkKey();
    const auto& module0 = w.slots[0].second;
    ASSERT_EQ(module0.size(), 2u);
    EXPECT_EQ(module0[0].second.pids, (std::vector<std::uint32_t>{4120, 5012}));
    EXPECT_EQ(module0[1].first, 3u);
    EXPECT_EQ(sim_->Log().find("kestrin"), std::string::npos) << "the password is never logged";
}

TEST_F(Sim, RecordsTheKeepAlivesItReceives) {
    Serve("demo.ini");
    ASSERT_EQ(FindAndOpen(), keyclient::KS_OK);
    std::string log;
    for (int i = 0; i < 500 && log.find("keep-alive") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
        log = sim_->Log();
    }
    EXPECT_NE(log.find("keep-alive handle=0x4B530001 module=0 mac=00-1a-2b-3c-4d-5e pid=" +
                       std::to_string(::getpid()) + " status=0x00000000"),
              std::string::npos)
        << log;
}

TEST_F(Sim, ServesOverUdp) {
    Serve("demo.ini");
    Connect(keyclient::test::ClientConfig(1, sim_->UdpPort(), 0, 1));
    ASSERT_EQ(FindAndOpen(), keyclient::KS_OK);
    std::uint8_t out[keyclient::kMaxReplyData];
    std::uint32_t length = 0;
    EXPECT_EQ(client_->QueryModule(handle_, 0, out, &length), keyclient::KS_OK);
    EXPECT_EQ(length, 9u);
    EXPECT_EQ(keyclient::DecodeModuleData(out).currentConnections, 3u);
}

TEST_F(Sim, TransportKeyComesFromTheConfiguration) {
    TempDir keys;
    keys.Write("clicfg.ini", "[Common]\nTransportKey=AnotherSiteKey\n");
    Serve("demo.ini", {"--config", keys.Path() + "/clicfg.ini"});
    EXPECT_EQ(FindAndOpen(), keyclient::KS_ERR_EXCHANGE);
    Connect("[Common]\nTransportKey=AnotherSiteKey\n[TCPUDP]\nTcpPort=" +
            std::to_string(sim_->TcpPort()) + "\n");
    EXPECT_EQ(FindAndOpen(), keyclient::KS_OK);
}

TEST_F(Sim, ServesAFullWalkOfAHeavyKey) {
    Serve("heavy.ini");
    ASSERT_EQ(FindAndOpen(), keyclient::KS_OK);
    const Walk w = WalkKey();
    EXPECT_EQ(w.requests, 64u + 2u * 512u * 9u);
    ASSERT_EQ(w.modules, (std::vector<unsigned>{0, 1}));
    ASSERT_EQ(w.slots[1].second.size(), 512u);
    EXPECT_EQ(w.slots[1].second[511].second.pids.size(), 8u);
    EXPECT_NE(w.slots[1].second[511].second.pids[7], 0u);
}

TEST(Scenario, ReportsWhatIsWrong) {
    std::string error;
    EXPECT_FALSE(ParseScenario("[Service]\nAdminUser=a\n", &error));
    EXPECT_NE(error.find("VendorIDs"), std::string::npos);
    EXPECT_FALSE(ParseScenario(
        "[Service]\nVendorIDs=1\n[Module2]\nMaxConnections=1\nSlot4=00-11, yesterday, 1, 5\n",
        &error));
    EXPECT_NE(error.find("[Module2] Slot4"), std::string::npos);
}

TEST(Scenario, CountsSlotsInUseUnlessTold) {
    std::string error;
    const auto sc = ParseScenario(
        "[Service]\nVendorIDs=1\n[Module0]\nMaxConnections=4\n"
        "Slot0=00-00-00-00-00-01, 0, 1, 1\nSlot1=00-00-00-00-00-02, 0, 0, 2\n"
        "[Module1]\nMaxConnections=4\nCurrentConnections=3\n",
        &error);
    ASSERT_TRUE(sc) << error;
    KeyService service({*sc}, {});
    std::uint8_t request[64] = {};
    std::uint8_t reply[512];
    for (std::uint8_t m : {0, 1}) {
        keyclient::WriteHeader(request, 0, keyclient::CMD_QUERY_MODULE, 0);
        keyclient::PutLe32(request + keyclient::kHeaderSize, sc->keyHandle);
        request[keyclient::kHeaderSize + 4] = m;
        // A data reply: header, length word at 28, the module's data from 32.
        ASSERT_EQ(service.Answer(request, keyclient::kHeaderSize + 5, reply).length, 32u + 9u);
        EXPECT_EQ(ReadLe32(reply + 32 + 1), m == 0 ? 1u : 3u);
    }
}

}  // namespace
}  // namespace keyservice::test
