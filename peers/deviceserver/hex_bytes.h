#pragma once
// Bytes written as text, as scenario files and tests write them.
#include <optional>
#include <string_view>

#include "peers/deviceserver/wire.h"

namespace deviceserver {

// Pairs of hexadecimal digits in either case, blanks between the pairs
// allowed; nothing for any other text.
std::optional<Bytes> HexBytes(std::string_view text);

}  // namespace deviceserver
