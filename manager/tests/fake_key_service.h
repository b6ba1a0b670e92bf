#pragma once
// An in-memory key service: answers the queries from a small scenario and
// records what was asked.
#include <array>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "manager/core/key_service.h"

namespace manager::test {

struct FakeConnection {
    keyclient::ConnectionRecord record;
    std::map<std::uint32_t, std::uint32_t> pids;  // process slot -> id
};

struct FakeModule {
    keyclient::ModuleRecord record;
    std::map<std::uint32_t, FakeConnection> connections;
};

struct DeleteCall {
    std::uint32_t handle;
    DisconnectTarget target;
    std::array<char, kCredentialBytes> user;
    std::array<char, kCredentialBytes> password;
};

class FakeKeyService : public KeyService {
public:
    std::map<int, FakeModule> modules;
    std::uint32_t findStatus = 0;
    std::uint32_t openStatus = 0;
    std::uint32_t nextHandle = 0x1234;
    std::uint32_t deleteStatus = 0;
    // Queries with another handle are refused with kBadHandle (0: any is known).
    std::atomic<std::uint32_t> knownHandle{0};
    // Every query fails as if nothing answered.
    std::atomic<bool> silent{false};
    // The connection query of this (module, slot) gets no answer.
    std::pair<int, std::uint32_t> unanswered{-1, 0};
    static constexpr std::uint32_t kBadHandle = 0xF0000005;

    // Queries a walk may have in flight at once.
    std::atomic<unsigned> inFlight{1};

    std::vector<std::string> finds;
    std::vector<DeleteCall> deletes;
    std::atomic<int> moduleQueries{0};
    std::atomic<std::uint32_t> queriedHandle{0};  // the handle of the latest module query
    std::atomic<int> connectionQueries{0};
    std::atomic<int> heldQueries{0};  // connection queries that have come to a hold
    std::atomic<int> heldCalls{0};    // finds and force disconnects that have come to a hold
    // (module, slot, index) of every process query.
    std::vector<std::array<std::uint32_t, 3>> processQueries;

    std::uint32_t Find(const std::string& vendorId, std::stop_token stop) override {
        finds.push_back(vendorId);
        return Held(stop) ? keyclient::KS_ERR_EXCHANGE : findStatus;
    }
    std::uint32_t Open(std::uint32_t* handle, std::uint32_t, std::stop_token) override {
        *handle = nextHandle;
        return openStatus;
    }
    keyclient::FindReport LastFind() override {
        return {{keyclient::ServiceTarget::kTcpThenUdp, "127.0.0.1", 3152},
                findStatus == keyclient::KS_ERR_EXCHANGE ? keyclient::FindReport::kNoAnswer
                                                         : keyclient::FindReport::kAnswered};
    }
    unsigned MaxInFlight() override { return inFlight; }
    Reply<keyclient::ModuleRecord> QueryModule(std::uint32_t handle, std::uint8_t module,
                                               std::stop_token) override {
        queriedHandle = handle;
        ++moduleQueries;
        if (const std::uint32_t refused = Refusal(handle))
            return {refused, {}};
        std::lock_guard lock(mutex_);
        auto it = modules.find(module);
        return {0, it == modules.end() ? keyclient::ModuleRecord{} : it->second.record};
    }
    Reply<keyclient::ConnectionRecord> QueryConnection(std::uint32_t handle, std::uint8_t module,
                                                       std::uint32_t slot,
                                                       std::stop_token stop) override {
        {
            // A slow service: held until released or the walk is stopped.
            std::unique_lock lock(holdMutex_);
            if (slot >= holdFrom_)
                ++heldQueries;
            if (!released_.wait(lock, stop, [&] { return slot < holdFrom_; }))
                return {};
        }
        ++connectionQueries;
        if (const std::uint32_t refused = Refusal(handle))
            return {refused, {}};
        if (unanswered == std::pair<int, std::uint32_t>{module, slot})
            return {};
        std::lock_guard lock(mutex_);
        const FakeConnection* c = Connection(module, slot);
        return {0, c ? c->record : keyclient::ConnectionRecord{}};
    }
    Reply<std::uint32_t> QueryProcessId(std::uint32_t handle, std::uint8_t module,
                                        std::uint32_t slot, std::uint32_t index,
                                        std::stop_token) override {
        if (const std::uint32_t refused = Refusal(handle))
            return {refused, 0};
        std::lock_guard lock(mutex_);
        processQueries.push_back({module, slot, index});
        const FakeConnection* c = Connection(module, slot);
        if (!c)
            return {0, 0};
        auto it = c->pids.find(index);
        return {0, it == c->pids.end() ? 0 : it->second};
    }
    keyclient::DeleteOutcome DeleteConnection(std::uint32_t handle, const DisconnectTarget& target,
                                              const AdminCredentials& credentials,
                                              std::stop_token stop) override {
        deletes.push_back({handle, target, credentials.userName, credentials.password});
        return {Held(stop) ? keyclient::KS_ERR_EXCHANGE : deleteStatus};
    }

    // Connection queries for `slot` and above wait until Release().
    void HoldConnectionsFrom(std::uint32_t slot) {
        std::lock_guard lock(holdMutex_);
        holdFrom_ = slot;
    }
    // Finds and force disconnects wait until Release(), as if the service
    // were silent.
    void HoldCalls() {
        std::lock_guard lock(holdMutex_);
        holdCalls_ = true;
    }
    void Release() {
        {
            std::lock_guard lock(holdMutex_);
            holdFrom_ = UINT32_MAX;
            holdCalls_ = false;
        }
        released_.notify_all();
    }

    // Changes the scenario while walks may be running.
    template <typename F>
    void Edit(F&& change) {
        std::lock_guard lock(mutex_);
        change(modules);
    }

private:
    // True when a held call was stopped before its release.
    bool Held(std::stop_token stop) {
        std::unique_lock lock(holdMutex_);
        if (holdCalls_)
            ++heldCalls;
        return !released_.wait(lock, stop, [&] { return !holdCalls_; });
    }

    // The status a query with `handle` gets instead of an answer, or 0.
    std::uint32_t Refusal(std::uint32_t handle) const {
        if (silent)
            return keyclient::KS_ERR_EXCHANGE;
        const std::uint32_t known = knownHandle;
        return known != 0 && handle != known ? kBadHandle : 0;
    }

    const FakeConnection* Connection(int module, std::uint32_t slot) const {
        auto m = modules.find(module);
        if (m == modules.end())
            return nullptr;
        auto c = m->second.connections.find(slot);
        return c == m->second.connections.end() ? nullptr : &c->second;
    }

    std::mutex mutex_;
    std::mutex holdMutex_;
    std::condition_variable_any released_;
    std::uint32_t holdFrom_ = UINT32_MAX;
    bool holdCalls_ = false;
};

}  // namespace manager::test
