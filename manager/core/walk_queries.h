#pragma once
// The queries of one walk, up to a number of them in flight at once: each
// answer says which queries follow from it (the connections of a module
// shown in the tree, the processes of a connection), and those are asked as
// soon as a query ends. The walk reads the answers in its own order, which
// stays that of a walk that asks one query after another.
#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "manager/core/key_service.h"
#include "manager/core/module_table.h"

namespace manager {

// Whether a module's node is in the tree, and so its connections are asked.
inline bool ModuleIsShown(const keyclient::ModuleRecord& record) {
    return record.maxConnections != 0 && record.currentConnections != 0;
}
// How many process ids of a connection are asked: the process count (at most
// the slots there are) in a shared module, the first one in a private one.
inline std::uint32_t ProcessesAsked(bool shared, std::uint32_t processCount) {
    return shared ? std::min<std::uint32_t>(processCount, kProcessSlots) : 1;
}

class WalkQueries {
public:
    // `inFlight` 1 (or no thread to be had) asks each query when the walk
    // reads it, on the walk's thread. `stop` cuts every query short.
    WalkQueries(KeyService& service, std::uint32_t handle, unsigned inFlight,
                std::stop_token stop);
    // Cuts the queries in flight short and waits for them.
    ~WalkQueries();
    WalkQueries(const WalkQueries&) = delete;
    WalkQueries& operator=(const WalkQueries&) = delete;

    // The answers, waited for. A module query whose answer came before a
    // refusal that the walk has read since is asked again, as a walk one
    // query after another would ask it only then: a service that restarted
    // meanwhile refuses the handle there, whatever the order of the replies.
    Reply<keyclient::ModuleRecord> Module(int module);
    Reply<keyclient::ConnectionRecord> Connection(int module, std::uint32_t slot);
    Reply<std::uint32_t> Process(int module, std::uint32_t slot, std::uint32_t index);

private:
    // A query by its place in the walk: the module's (slot and index 0), a
    // connection's (slot + 1, index 0) or a process's (slot + 1, index + 1).
    using Place = std::tuple<int, std::uint32_t, std::uint32_t>;
    // Module queries first, so that the walk learns early what there is to ask.
    struct Turn {
        bool later;  // not a module query
        Place place;
        auto operator<=>(const Turn&) const = default;
    };
    template <typename Record>
    struct Answer {
        std::optional<Reply<Record>> reply;
        std::uint64_t order = 0;  // how many answers came before it, plus one
    };
    struct ConnectionAnswers {
        Answer<keyclient::ConnectionRecord> connection;
        std::vector<Answer<std::uint32_t>> processes;
    };
    struct ModuleAnswers {
        Answer<keyclient::ModuleRecord> module;
        std::vector<ConnectionAnswers> connections;
    };

    void Work();
    // Asks the query of `turn` without the mutex, then takes it (`lock`)
    // and files the answer, with the queries that follow from it.
    void Ask(std::unique_lock<std::mutex>& lock, const Turn& turn);
    // The reply that `find` (which gives the Answer, under the mutex) holds
    // once it has come, with its order; nothing when the walk is stopped.
    template <typename Record, typename Find>
    std::optional<std::pair<Reply<Record>, std::uint64_t>> Await(
        std::unique_lock<std::mutex>& lock, Find find);
    // A refusal read by the walk: a later module query is asked again.
    void NoteRefusal(std::uint32_t status, std::uint64_t order);

    KeyService& service_;
    const std::uint32_t handle_;
    std::stop_source stopAll_;
    std::optional<std::stop_callback<std::function<void()>>> linked_;

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::set<Turn> waiting_;
    // Nothing ordered after the first query that got no answer is asked:
    // the walk ends there.
    Place failedAt_{INT32_MAX, 0, 0};
    std::uint64_t answers_ = 0;
    // The order of the latest refusal the walk has read.
    std::uint64_t refusalRead_ = 0;
    std::array<ModuleAnswers, kModuleCount> answersOf_;

    // Last: the threads go before what they use.
    std::vector<std::jthread> workers_;
};

}  // namespace manager
