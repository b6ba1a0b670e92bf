/*
 * Keeps one process-wide translator for Tr to consult; with none installed, each text comes back
 * as its source string.
 */
#include "platform/text.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<TextTranslator> gInstalled{nullptr};

}  // namespace

void InstallTextTranslator(TextTranslator translator) {
    gInstalled.store(translator, std::memory_order_release);
}

std::string Tr(const Text& text) {
    if (const TextTranslator translator = gInstalled.load(std::memory_order_acquire))
        return translator(text);
    return text.source;
}

}  // namespace platform
