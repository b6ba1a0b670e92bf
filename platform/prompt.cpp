/*
 * One process-wide prompt handler is kept behind a mutex. Prompt copies it under the lock and
 * calls it after the lock is released, so a handler may itself call SetPromptHandler without
 * deadlock.
 */
#include "platform/prompt.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {
std::mutex gMutex;
PromptHandler gHandler;
}  // namespace

PromptAnswer Prompt(const PromptRequest& request) {
    PromptHandler handler;
    {
        std::lock_guard lock(gMutex);
        handler = gHandler;
    }
    if (handler)
        return handler(request);
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    return request.fallback;
}

PromptHandler SetPromptHandler(PromptHandler handler) {
    std::lock_guard lock(gMutex);
    std::swap(gHandler, handler);
    return handler;
}

}  // namespace platform
