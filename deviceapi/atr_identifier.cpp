/*
 * Finds where the historical bytes of an answer-to-reset begin by walking its chain of interface
 * bytes, then copies the identifier from them.
 */
#include "deviceapi/atr_identifier.h"

#include <initializer_list>

namespace deviceapi {

std::size_t ReadAtrIdentifier(const std::uint8_t* atr, char* identifier) {
    identifier[0] = '\0';
    const std::size_t historical = atr[1] & 0x0F;
    std::size_t indicator = 1;  // T0, then each TD
    std::size_t next = 2;       // first interface byte
    for (;;) {
        const std::uint8_t y = atr[indicator];
        for (std::uint8_t bit : {0x10, 0x20, 0x40}) {
            if (y & bit)
                ++next;
        }
        if ((y & 0x80) == 0)
            break;
        indicator = next++;
        if (indicator >= kAtrSize)
            return 0;
    }
    if (historical < 8)
        return 0;
    // next is the first historical byte, so skipping seven starts at the eighth; T0 = 0x0A gives
    // next 2, start 9, and at most 3 bytes copied.
    const std::size_t start = next + 7;
    std::size_t length = 0;
    while (length < historical - 7 && start + length < kAtrSize && atr[start + length] != 0) {
        identifier[length] = static_cast<char>(atr[start + length]);
        ++length;
    }
    identifier[length] = '\0';
    return length;
}

}  // namespace deviceapi
