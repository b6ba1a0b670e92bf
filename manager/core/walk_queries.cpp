/*
 * Runs a walk's queries on worker threads while the walk reads the answers in its own fixed order.
 * The constructor queues every module query. Each worker takes the lowest queued Turn, asks it
 * without the mutex, files the reply in answersOf_ with a running order number, and queues the
 * queries that follow from it. Module, Connection and Process wait on changed_ under the same
 * mutex until the answer they name is filed. With no workers, each of them asks the service
 * directly on the caller's thread.
 */
#include "manager/core/walk_queries.h"

#include <algorithm>
#include <system_error>

namespace manager {

WalkQueries::WalkQueries(KeyService& service, std::uint32_t handle, unsigned inFlight,
                         std::stop_token stop)
    : service_(service), handle_(handle) {
    // If `stop` has already been asked to stop, the callback runs here at once, so every later
    // wait ends immediately.
    linked_.emplace(std::move(stop), [this] { stopAll_.request_stop(); });
    if (inFlight <= 1)
        return;
    // Only module queries are queued up front; Ask queues connection and process queries as their
    // parents' answers are filed.
    for (int m = 0; m < kModuleCount; ++m)
        waiting_.insert({false, {m, 0, 0}});
    workers_.reserve(inFlight);
    for (unsigned i = 0; i < inFlight; ++i) {
        try {
            workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // Fewer threads ask the same queries, only more slowly; none at
            // all leaves them to the walk's own thread.
            break;
        }
    }
    // Without workers nothing would take the queued turns, and the getters ask the service
    // themselves.
    if (workers_.empty())
        waiting_.clear();
}

WalkQueries::~WalkQueries() {
    // Workers wait on stopAll_'s token, not their own, so this wakes them out of changed_ before
    // clear() joins each thread.
    stopAll_.request_stop();
    workers_.clear();
}

void WalkQueries::Work() {
    const std::stop_token stop = stopAll_.get_token();
    std::unique_lock lock(mutex_);
    for (;;) {
        // False only once stopAll_ is stopped; otherwise the wait returns holding the mutex.
        if (!changed_.wait(lock, stop, [&] { return !waiting_.empty(); }))
            return;
        const Turn turn = *waiting_.begin();
        waiting_.erase(waiting_.begin());
        // A turn placed after the earliest query that got no answer is dropped unasked, because
        // the walk ends there. Places compare by module, then slot, then index, so failedAt_
        // {3,2,0} drops both {3,2,1} and {4,0,0}.
        if (turn.place > failedAt_)
            continue;
        lock.unlock();
        // Ask returns with the mutex held again, as the next wait expects.
        Ask(lock, turn);
    }
}

void WalkQueries::Ask(std::unique_lock<std::mutex>& lock, const Turn& turn) {
    const auto [m, slot, index] = turn.place;
    const auto module = static_cast<std::uint8_t>(m);
    const std::stop_token stop = stopAll_.get_token();
    std::uint32_t status = 0;
    if (slot == 0) {
        const Reply<keyclient::ModuleRecord> reply = service_.QueryModule(handle_, module, stop);
        status = reply.status;
        lock.lock();
        ModuleAnswers& answers = answersOf_[m];
        // answers_ counts the filed answers, so the first reply gets order 1, the second order 2,
        // and so on.
        answers.module = {reply, ++answers_};
        // Only a shown module's connection slots are queued. They are marked later, so any queued
        // module query is taken before them.
        if (reply.status == 0 && ModuleIsShown(reply.record)) {
            answers.connections.resize(kConnectionSlots);
            for (std::uint32_t j = 0; j < kConnectionSlots; ++j)
                waiting_.insert({true, {m, j + 1, 0}});
        }
    } else if (index == 0) {
        const Reply<keyclient::ConnectionRecord> reply =
            service_.QueryConnection(handle_, module, slot - 1, stop);
        status = reply.status;
        lock.lock();
        ConnectionAnswers& answers = answersOf_[m].connections[slot - 1];
        answers.connection = {reply, ++answers_};
        // The module's reply is always filed before its connections are queued, so it is present
        // here.
        if (reply.status != keyclient::KS_ERR_EXCHANGE) {
            const std::uint32_t asked = ProcessesAsked(
                answersOf_[m].module.reply->record.openMode != 0, reply.record.processCount);
            answers.processes.resize(asked);
            for (std::uint32_t k = 0; k < asked; ++k)
                waiting_.insert({true, {m, slot, k + 1}});
        }
    } else {
        const Reply<std::uint32_t> reply =
            service_.QueryProcessId(handle_, module, slot - 1, index - 1, stop);
        status = reply.status;
        lock.lock();
        answersOf_[m].connections[slot - 1].processes[index - 1] = {reply, ++answers_};
    }
    // Recorded after filing, so the answer itself can still be read.
    if (status == keyclient::KS_ERR_EXCHANGE)
        failedAt_ = std::min(failedAt_, turn.place);
    // Wakes both the readers in Await and the idle workers.
    changed_.notify_all();
}

template <typename Record, typename Find>
std::optional<std::pair<Reply<Record>, std::uint64_t>> WalkQueries::Await(
    std::unique_lock<std::mutex>& lock, Find find) {
    if (!changed_.wait(lock, stopAll_.get_token(), [&] { return find().reply.has_value(); }))
        return std::nullopt;
    return std::pair{*find().reply, find().order};
}

void WalkQueries::NoteRefusal(std::uint32_t status, std::uint64_t order) {
    // Only a real refusal counts: 0 is success, and KS_ERR_EXCHANGE means no reply.
    if (status != 0 && status != keyclient::KS_ERR_EXCHANGE)
        refusalRead_ = std::max(refusalRead_, order);
}

Reply<keyclient::ModuleRecord> WalkQueries::Module(int module) {
    const auto number = static_cast<std::uint8_t>(module);
    if (workers_.empty())
        return service_.QueryModule(handle_, number, stopAll_.get_token());
    std::unique_lock lock(mutex_);
    const auto answer = Await<keyclient::ModuleRecord>(
        lock, [&]() -> auto& { return answersOf_[module].module; });
    if (!answer)
        return {};
    // An answer filed after the latest refusal read is returned as it is. For example, module 5 is
    // filed as answer 3, then the walk reads a connection refusal filed as answer 7. refusalRead_
    // becomes 7, and since 3 is not above 7, module 5 is asked again below.
    if (answer->first.status != 0 || answer->second > refusalRead_)
        return answer->first;
    lock.unlock();
    // Only whether the service still knows the handle counts: the first
    // answer has already decided what else is asked.
    Reply<keyclient::ModuleRecord> again =
        service_.QueryModule(handle_, number, stopAll_.get_token());
    // The fresh reply replaces the stored one only when it fails.
    return again.status != 0 ? again : answer->first;
}

Reply<keyclient::ConnectionRecord> WalkQueries::Connection(int module, std::uint32_t slot) {
    if (workers_.empty())
        return service_.QueryConnection(handle_, static_cast<std::uint8_t>(module), slot,
                                        stopAll_.get_token());
    std::unique_lock lock(mutex_);
    const auto answer = Await<keyclient::ConnectionRecord>(
        lock, [&]() -> auto& { return answersOf_[module].connections[slot].connection; });
    if (!answer)
        return {};
    NoteRefusal(answer->first.status, answer->second);
    return answer->first;
}

Reply<std::uint32_t> WalkQueries::Process(int module, std::uint32_t slot, std::uint32_t index) {
    if (workers_.empty())
        return service_.QueryProcessId(handle_, static_cast<std::uint8_t>(module), slot, index,
                                       stopAll_.get_token());
    std::unique_lock lock(mutex_);
    const auto answer = Await<std::uint32_t>(
        lock, [&]() -> auto& { return answersOf_[module].connections[slot].processes[index]; });
    if (!answer)
        return {};
    NoteRefusal(answer->first.status, answer->second);
    return answer->first;
}

}  // namespace manager
