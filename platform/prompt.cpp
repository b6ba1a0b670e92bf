#include "platform/prompt.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {
std::mutex g_mutex;
PromptHandler g_handler;
}  // namespace

PromptAnswer Prompt(const PromptRequest& request) {
    PromptHandler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    if (handler)
        return handler(request);
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    return request.fallback;
}

PromptHandler SetPromptHandler(PromptHandler handler) {
    std::lock_guard lock(g_mutex);
    std::swap(g_handler, handler);
    return handler;
}

}  // namespace platform
