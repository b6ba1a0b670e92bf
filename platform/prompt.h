#pragma once
// Libraries without a user interface ask the user through this seam. A
// program with windows installs a handler (platform/ui/prompt_bridge.h); with
// none installed the question goes to standard error and gets the fallback.
#include <functional>
#include <string>

namespace platform {

enum class PromptKind { kOk, kAbortRetryIgnore };
enum class PromptAnswer { kOk, kAbort, kRetry, kIgnore };

struct PromptRequest {
    std::string text;     // UTF-8
    std::string caption;  // UTF-8
    PromptKind kind;
    PromptAnswer fallback;  // what a program without a handler answers
};

using PromptHandler = std::function<PromptAnswer(const PromptRequest&)>;

PromptAnswer Prompt(const PromptRequest& request);

// Returns the previous handler; an empty handler restores the default.
PromptHandler SetPromptHandler(PromptHandler handler);

}  // namespace platform
