#pragma once
// Texts with values put in, printf style, in the user's language.
#include <cstdio>
#include <string>

#include "platform/text.h"

namespace platform {

// The format to use for `text`: its translation when that has the source's
// conversions in the source's order, else the source. A translation file
// can so never make a format read other values than it is given.
std::string FormatOf(const Text& text);

template <typename... Values>
std::string FormatText(const Text& text, Values... values) {
    const std::string format = FormatOf(text);
    const int length = std::snprintf(nullptr, 0, format.c_str(), values...);
    if (length <= 0)
        return {};
    std::string out(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), format.c_str(), values...);
    out.pop_back();
    return out;
}

}  // namespace platform
