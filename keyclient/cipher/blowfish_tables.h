#pragma once
#include <cstdint>

namespace keyclient {

struct BlowfishTables {
    std::uint32_t p[18];
    std::uint32_t s[4][256];
};

// The initial P-array and S-boxes published with Blowfish.
extern const BlowfishTables kPublishedBlowfishTables;

}  // namespace keyclient
