#include "platform/text_format.h"

#include <cstring>
#include <string_view>

namespace platform {
namespace {

// The conversions of a printf format, each from its '%' to its conversion
// letter; "%%" is text.
std::string Conversions(std::string_view format) {
    std::string found;
    for (std::size_t i = format.find('%'); i != std::string_view::npos; i = format.find('%', i)) {
        const std::size_t end = format.find_first_not_of("-+ #0123456789.hlLqjzt*", i + 1);
        if (end == std::string_view::npos)
            return found + std::string(format.substr(i)) + '\n';
        if (format[end] != '%') {
            found.append(format.substr(i, end - i + 1));
            found += '\n';
        }
        i = end + 1;
    }
    return found;
}

}  // namespace

std::string FormatOf(const Text& text) {
    std::string translated = Tr(text);
    if (Conversions(translated) != Conversions(text.source))
        return text.source;
    return translated;
}

}  // namespace platform
