// Any text and any destination size: HexTextToBytes stays inside the
// destination, clears it first and never stores more than it reports.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "testconsole/core/hex_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t max = data[0];  // 0 included: nothing may be written
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // Exactly `max` bytes, so that one byte too many is a heap overflow.
    auto destination = std::make_unique<std::uint8_t[]>(max + 1);
    std::memset(destination.get(), 0xA5, max + 1);
    const std::size_t stored = testconsole::HexTextToBytes(destination.get(), text.c_str(), max);
    if (stored > max || destination[max] != 0xA5)
        __builtin_trap();
    for (std::size_t i = stored; i < max; ++i) {
        if (destination[i] != 0)
            __builtin_trap();
    }
    // What was stored shows as two digits a byte.
    const std::string shown = testconsole::BytesToHexText(destination.get(), stored);
    if (shown.size() != stored * 2)
        __builtin_trap();
    return 0;
}
