/*
 * Marks which connections and process ids are new compared with the previous walk. StartWalk
 * empties the current set. Add checks a row against the last walk's set and records the row's ids
 * in the current set. EndWalk makes the current set the one the next walk is compared with, and
 * Forget drops both so the next walk reports nothing as new.
 */
#include "manager/core/new_since_last_walk.h"

#include <algorithm>

namespace manager {
namespace {

// Packs the module byte above the six address bytes: module 3 with 00-11-22-33-44-55 gives
// 0x03001122334455.
std::uint64_t ConnectionKey(const SessionRow& row) {
    std::uint64_t key = static_cast<std::uint8_t>(row.module);
    for (std::uint8_t byte : row.connection.adapterAddress)
        key = key << 8 | byte;
    return key;
}

}  // namespace

void NewSinceLastWalk::StartWalk() {
    current_.clear();
}

NewSinceLastWalk::News NewSinceLastWalk::Add(const SessionRow& row) {
    const std::uint64_t key = ConnectionKey(row);
    News news;
    news.processes.assign(row.processIds.size(), false);
    if (haveLast_) {
        const auto last = last_.find(key);
        news.connection = last == last_.end();
        for (std::size_t i = 0; i < row.processIds.size(); ++i) {
            // When the connection is new the short-circuit skips the lookup, so the end iterator
            // is never dereferenced.
            news.processes[i] =
                news.connection || std::find(last->second.begin(), last->second.end(),
                                             row.processIds[i]) == last->second.end();
        }
    }
    std::vector<std::uint32_t>& shown = current_[key];
    shown.insert(shown.end(), row.processIds.begin(), row.processIds.end());
    return news;
}

void NewSinceLastWalk::EndWalk() {
    last_.swap(current_);
    current_.clear();
    haveLast_ = true;
}

void NewSinceLastWalk::Forget() {
    last_.clear();
    current_.clear();
    haveLast_ = false;
}

}  // namespace manager
