#pragma once
// How the console starts its threads. A thread the system refuses shows up
// as std::system_error, as std::jthread reports it; the callers take that as
// "not now" and try again on the next request.
#include <functional>
#include <stop_token>
#include <thread>

namespace manager {

using ThreadBody = std::function<void(std::stop_token)>;
using ThreadStart = std::function<std::jthread(ThreadBody)>;

inline std::jthread StartThread(ThreadBody body) {
    return std::jthread(std::move(body));
}

}  // namespace manager
