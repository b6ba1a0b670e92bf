#include "platform/text.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<TextTranslator> installed{nullptr};

}  // namespace

void InstallTextTranslator(TextTranslator translator) {
    installed.store(translator, std::memory_order_release);
}

std::string Tr(const Text& text) {
    if (const TextTranslator translator = installed.load(std::memory_order_acquire))
        return translator(text);
    return text.source;
}

}  // namespace platform
