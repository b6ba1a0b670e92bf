#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace platform {
namespace {

// One conversion with a fresh descriptor; iconv descriptors are not thread-safe.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out;
    out.resize(in.size() * 4 + 8);
    char* src = const_cast<char*>(in.data());
    std::size_t src_left = in.size();
    char* dst = out.data();
    std::size_t dst_left = out.size();
    std::size_t rc = ::iconv(cd, &src, &src_left, &dst, &dst_left);
    if (rc != static_cast<std::size_t>(-1))
        rc = ::iconv(cd, nullptr, nullptr, &dst, &dst_left);
    ::iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - dst_left);
    return out;
}

}  // namespace

std::optional<std::string> Utf8ToCp936(std::string_view utf8) {
    return Convert("GBK", "UTF-8", utf8);
}

std::optional<std::string> Cp936ToUtf8(std::string_view cp936) {
    return Convert("UTF-8", "GBK", cp936);
}

std::optional<std::size_t> Cp936Length(std::string_view utf8) {
    auto converted = Utf8ToCp936(utf8);
    if (!converted)
        return std::nullopt;
    return converted->size();
}

std::string Cp936ToUtf8Lossy(std::string_view cp936) {
    if (auto whole = Cp936ToUtf8(cp936))
        return *whole;
    std::string out;
    std::size_t i = 0;
    while (i < cp936.size()) {
        unsigned char c = static_cast<unsigned char>(cp936[i]);
        std::size_t n = (c >= 0x81 && c <= 0xFE && i + 1 < cp936.size()) ? 2 : 1;
        auto piece = Cp936ToUtf8(cp936.substr(i, n));
        if (!piece && n == 2) {
            n = 1;
            piece = Cp936ToUtf8(cp936.substr(i, 1));
        }
        out += piece ? *piece : std::string("\xEF\xBF\xBD");
        i += n;
    }
    return out;
}

}  // namespace platform
