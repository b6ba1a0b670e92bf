#pragma once
// Which client connections and processes a walk shows that the last walk
// before it did not: a connection is known by its module and adapter
// address, a process by those and its id.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "manager/core/walk.h"

namespace manager {

class NewSinceLastWalk {
public:
    struct News {
        bool connection = false;
        std::vector<bool> processes;  // one per process id of the row, in order
    };

    void StartWalk();
    // What of this connection is new; nothing is on the first walk of a key.
    News Add(const SessionRow& row);
    // What this walk showed becomes what the next one is compared with.
    void EndWalk();
    // Another key: its first walk has nothing to be compared with.
    void Forget();

private:
    using Shown = std::unordered_map<std::uint64_t, std::vector<std::uint32_t>>;

    Shown last_;
    Shown current_;
    bool haveLast_ = false;
};

}  // namespace manager
