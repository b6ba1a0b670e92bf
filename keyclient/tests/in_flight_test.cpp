// Queries in flight together: as many as MaxInFlight says and no more,
// every other request alone; a lost query datagram is sent once more, a
// delete's never.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "keyclient/request_lock.h"
#include "keyclient/tests/session_fixture.h"

namespace keyclient::test {
namespace {

using namespace std::chrono_literals;

struct InFlightCase {
    const char* written;  // the MaxInFlight line, or none
    std::uint32_t read;
};

class MaxInFlightSetting : public ::testing::TestWithParam<InFlightCase> {};

TEST_P(MaxInFlightSetting, IsReadAndBounded) {
    TempDir dir;
    dir.Write("clicfg.ini", std::string("[Common]\n") + GetParam().written + "\n");
    CClientOption option({dir.Path()});
    option.Load("./clicfg.ini");
    EXPECT_EQ(option.MaxInFlight, GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Values, MaxInFlightSetting,
                         ::testing::Values(InFlightCase{"", 16}, InFlightCase{"MaxInFlight=1", 1},
                                           InFlightCase{"MaxInFlight=32", 32},
                                           InFlightCase{"MaxInFlight=64", 64},
                                           InFlightCase{"MaxInFlight=0", 1},
                                           InFlightCase{"MaxInFlight=65", 64},
                                           InFlightCase{"MaxInFlight=-5", 64}));

// Shared turns run together up to the smallest count; a request that runs
// alone waits for them, and those that come after it wait for it.
TEST(RequestLockShared, QueriesRunTogetherAndAnExclusiveRequestAlone) {
    RequestLock lock;
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::atomic<bool> aloneRan{false};
    std::atomic<bool> aloneSawOthers{false};
    const auto run = [&](unsigned sharedBy) {
        RequestTurn turn(lock, {}, RequestLock::Clock::time_point::max(), sharedBy);
        const int now = ++running;
        most = std::max(most.load(), now);
        if (sharedBy == 1) {
            aloneSawOthers = now != 1;
            aloneRan = true;
        }
        std::this_thread::sleep_for(30ms);
        --running;
    };
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < 6; ++i)
            threads.emplace_back(run, 3u);
        std::this_thread::sleep_for(10ms);
        threads.emplace_back(run, 1u);
        for (int i = 0; i < 3; ++i)
            threads.emplace_back(run, 3u);
    }
    EXPECT_EQ(most, 3);
    EXPECT_TRUE(aloneRan);
    EXPECT_FALSE(aloneSawOthers);
}

// With MaxInFlight=4, eight threads querying at once open four connections
// to a service that never answers, not more; stopped, they all end.
TEST_F(SessionTest, AsManyQueriesInFlightAsTheSettingSays) {
    const int silent = Bound(SOCK_STREAM, 64);
    std::string config = ClientConfig(PortOf(silent), 0);
    config.replace(config.find("SearchFlag=1"), 12, "SearchFlag=0\nMaxInFlight=4");
    Configure(config);
    ASSERT_EQ(Find(), KS_OK);  // searching off: nothing sent
    EXPECT_EQ(client_->MaxInFlight(), 4u);
    const std::uint32_t handle = kTestHandle;

    std::stop_source stop;
    std::vector<std::jthread> queries;
    for (std::uint32_t slot = 0; slot < 8; ++slot) {
        queries.emplace_back([&, slot] {
            std::uint8_t out[kMaxReplyData];
            std::uint32_t length = 0;
            EXPECT_EQ(client_->QueryConnection(handle, 0, out, &length, slot, stop.get_token()),
                      KS_ERR_EXCHANGE);
        });
    }
    std::vector<int> accepted;
    const auto deadline = std::chrono::steady_clock::now() + 500ms;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{silent, POLLIN, 0};
        if (::poll(&p, 1, 20) == 1)
            accepted.push_back(::accept(silent, nullptr, nullptr));
    }
    EXPECT_EQ(accepted.size(), 4u);
    stop.request_stop();
    queries.clear();
    for (int fd : accepted)
        ::close(fd);
    ::close(silent);
}

// Over UDP a query whose first datagram goes unanswered is asked once more
// from the same port, within its wait; a delete, which carries the
// password, is sent once.
TEST_F(SessionTest, ALostQueryDatagramIsSentOnceMoreButADeleteNever) {
    std::mutex seenLock;
    std::map<std::uint16_t, int> seen;  // datagrams by the client's port
    FakeService service(
        [&](const Received& r) {
            if (r.command == CMD_FIND || r.command == CMD_OPEN || r.command == CMD_KEEP_ALIVE)
                return ServeKey(r);
            std::lock_guard guard(seenLock);
            // The first copy of each request is lost; a delete is never answered.
            if (++seen[r.port] == 1 || r.command == CMD_DELETE_CONNECTION)
                return Answer{};
            return ServeKey(r);
        },
        FakeService::kUdp);
    Configure(ClientConfig(1, service.UdpPort(), 0, 1));
    ASSERT_EQ(Find(), KS_OK);
    std::uint32_t handle = 0;
    ASSERT_EQ(client_->OpenKeyService(&handle, 1), KS_OK);

    std::uint8_t out[kMaxReplyData];
    std::uint32_t length = 0;
    EXPECT_EQ(client_->QueryModule(handle, 0, out, &length), KS_OK);
    EXPECT_EQ(length, 9u);

    // The delete would wait its whole reply wait: stopped well after the
    // time-out (1 s) at which a query is sent again.
    std::stop_source stop;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(2500ms);
        stop.request_stop();
    });
    EXPECT_EQ(client_->DeleteConnection(handle, 0, nullptr, 0, "admin", "secret", stop.get_token()),
              KS_ERR_EXCHANGE);
    int queries = 0;
    int deletes = 0;
    for (const Received& r : service.Requests()) {
        queries += r.command == CMD_QUERY_MODULE;
        deletes += r.command == CMD_DELETE_CONNECTION;
    }
    EXPECT_EQ(queries, 2);
    EXPECT_EQ(deletes, 1);
}

}  // namespace
}  // namespace keyclient::test
