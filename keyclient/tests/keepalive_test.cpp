// The keep-alive worker: reports at once, every interval after that, ends
// when the service refuses it, and a later open starts a new one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "keyclient/tests/session_fixture.h"
#include "peers/keyservice/wire.h"

namespace keyclient::test {
namespace {

using namespace std::chrono_literals;

// Picks out only the keep-alive requests, in the order the service recorded them, so that tests
// can count reports and read their handles without the find and open in the way.
std::vector<Received> KeepAlives(const FakeService& service) {
    std::vector<Received> found;
    for (const auto& r : service.Requests()) {
        if (r.command == CMD_KEEP_ALIVE) {
            found.push_back(r);
        }
    }
    return found;
}

// Polls up to 1000 times with a 2 ms sleep between polls, so it gives up after roughly two
// seconds. It returns true as soon as at least `count` keep-alives are recorded; false means the
// worker sent too few within that window.
bool WaitForKeepAlives(const FakeService& service, std::size_t count) {
    for (int i = 0; i < 1000; ++i) {
        if (KeepAlives(service).size() >= count) {
            return true;
        }
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

// The payload starts right after the 28-byte header, and in a keep-alive its first little-endian
// word is the handle.
std::uint32_t HandleOf(const Received& r) {
    return keyservice::ReadLe32(&r.plain[28]);
}

// The service's answers follow two atomics that a test may change while the service thread runs.
// `handle_` sets what an open returns. `status_` sets the reply to keep-alives for any handle
// other than 1.
class KeepAlive : public SessionTest {
protected:
    // A service whose open answers `handle_` and which answers keep-alives
    // for handle 1 with a refusal and others with `status_`.
    void Start() {
        service_ = std::make_unique<FakeService>(
            [this](const Received& r) {
                // The handle is read from every request's payload, but ServeKeyWith uses the
                // status only in its keep-alive case. Handle 1 therefore changes nothing but
                // keep-alive replies.
                const std::uint32_t handle = keyservice::ReadLe32(&r.plain[28]);
                return ServeKeyWith(r, handle == 1 ? KS_KEEPALIVE_REFUSED : status_.load(),
                                    handle_.load());
            },
            FakeService::kTcp);
        Configure(ClientConfig(service_->TcpPort(), 0));
        // An open is only sent after a successful find, so Start must run before Open.
        ASSERT_EQ(Find(), KS_OK);
    }
    std::uint32_t Open() {
        std::uint32_t handle = 0;
        // This uses EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in
        // functions returning void.
        EXPECT_EQ(client_->OpenKeyService(&handle, 1), KS_OK);
        return handle;
    }

    // It defaults to kTestHandle, so in most tests the first open returns the fixture's handle.
    std::atomic<std::uint32_t> handle_{kTestHandle};
    std::atomic<std::uint32_t> status_{0};
    std::unique_ptr<FakeService> service_;
};

TEST_F(KeepAlive, FirstReportGoesOutAtOnceWithTheClientsIdentity) {
    Start();  // the interval is an hour: only the first report can come
    EXPECT_EQ(Open(), kTestHandle);
    ASSERT_TRUE(WaitForKeepAlives(*service_, 1));
    EXPECT_TRUE(client_->KeepAliveRunning());
    const auto reports = KeepAlives(*service_);
    const Bytes& p = reports[0].plain;
    // The 15 payload bytes are 4 handle bytes at offset 28, a module byte at 32, 6 adapter address
    // bytes at 33 and 4 process id bytes at 39. The checks below read those offsets.
    ASSERT_EQ(p.size(), 28u + 15u);
    EXPECT_EQ(HandleOf(reports[0]), kTestHandle);
    EXPECT_EQ(p[28 + 4], 0);
    EXPECT_TRUE(std::equal(kTestMac.begin(), kTestMac.end(), p.begin() + 28 + 5));
    EXPECT_EQ(keyservice::ReadLe32(&p[28 + 11]), static_cast<std::uint32_t>(::getpid()));
}

TEST_F(KeepAlive, RefusalEndsTheWorkerAndALaterOpenStartsANewOne) {
    // With a 5 ms interval, several reports can go out within WaitForKeepAlives' window.
    keepAliveInterval_ = 5ms;
    // The open hands out handle 1, whose keep-alive the service refuses.
    handle_ = 1;
    Start();
    Open();
    ASSERT_TRUE(WaitForKeepAlives(*service_, 1));
    // Waits up to about a second for the worker to see the refusal and end.
    for (int i = 0; i < 500 && client_->KeepAliveRunning(); ++i) {
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_FALSE(client_->KeepAliveRunning());
    // At a 5 ms interval a live worker would send about ten more reports in 50 ms. Still counting
    // one shows the worker ended after the refusal.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(KeepAlives(*service_).size(), 1u);

    handle_ = 2;
    EXPECT_EQ(Open(), 2u);
    // Three reports in all: the refused one for handle 1 at index 0, then at least two from the
    // new worker, which start at index 1.
    ASSERT_TRUE(WaitForKeepAlives(*service_, 3));
    EXPECT_TRUE(client_->KeepAliveRunning());
    EXPECT_EQ(HandleOf(KeepAlives(*service_)[1]), 2u);
}

TEST_F(KeepAlive, ASecondOpenKeepsTheFirstWorkerAndItsHandle) {
    keepAliveInterval_ = 5ms;
    status_ = 0xF0000050;  // any other status is ignored
    Start();
    EXPECT_EQ(Open(), kTestHandle);
    // The second open gets 7, yet every report below carries kTestHandle: the worker started by
    // the first open keeps running with its own handle.
    handle_ = 7;
    EXPECT_EQ(Open(), 7u);
    ASSERT_TRUE(WaitForKeepAlives(*service_, 4));
    for (const auto& r : KeepAlives(*service_)) {
        EXPECT_EQ(HandleOf(r), kTestHandle);
    }
}

TEST_F(KeepAlive, UnreadableAdapterSendsNothing) {
    // This session is built by hand instead of through MakeClient so that its adapter callback can
    // fail.
    FakeService service(ServeKey, FakeService::kTcp);
    dir_.Write("clicfg.ini", ClientConfig(service.TcpPort(), 0));
    SessionSetup setup;
    setup.configFolders = {dir_.Path()};
    setup.adapterAddress = [](platform::HardwareAddress*, std::string*) { return false; };
    Session client(std::move(setup));
    std::uint32_t value = 0;
    ASSERT_EQ(client.FindKeyService("00000000", &value), KS_OK);
    EXPECT_EQ(client.SendKeepAlive(kTestHandle, 0), KS_ERR_ADAPTER);
    // Only the find reached the service, so the keep-alive failed before anything was sent.
    EXPECT_EQ(service.Requests().size(), 1u);
}

}  // namespace
}  // namespace keyclient::test
