/*
 * Converts between UTF-8, GBK and UTF-16 through iconv. Each public call goes through Convert with
 * its own policy for bytes iconv rejects. The strict calls give up and return nothing. The lossy
 * ones write a replacement and step past the bad bytes, so they return a string, empty when iconv
 * cannot open the conversion.
 */
#include "platform/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace platform {
namespace {

// Runs `in` through iconv with a fresh descriptor (descriptors are not
// thread-safe). Where iconv stops at bytes it cannot convert, `onBad(rest, out)`
// puts a stand-in into `out` and returns how many bytes of `rest` to pass over,
// or 0 to give up, which gives nothing.
template <typename OnBad>
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in,
                                   OnBad onBad) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out;
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    bool failed = false;
    while (srcLeft > 0) {
        char chunk[256];
        char* dst = chunk;
        std::size_t dstLeft = sizeof chunk;
        // iconv advances src and dst past what it converted even when it fails, so the output so
        // far is appended before the error is examined; errno is read at once, before later calls
        // can touch it.
        const std::size_t rc = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        const int error = errno;
        out.append(chunk, static_cast<std::size_t>(dst - chunk));
        // E2BIG only means the 256-byte chunk filled; the loop goes on with a fresh chunk from
        // where iconv stopped.
        if (rc != static_cast<std::size_t>(-1) || error == E2BIG)
            continue;
        // Capped at srcLeft so that a handler returning too much cannot move src past the end of
        // the input.
        const std::size_t skip = std::min(onBad(std::string_view(src, srcLeft), out), srcLeft);
        if (skip == 0) {
            failed = true;
            break;
        }
        src += skip;
        srcLeft -= skip;
    }
    ::iconv_close(cd);
    if (failed)
        return std::nullopt;
    return out;
}

std::size_t GiveUp(std::string_view, std::string&) {
    return 0;
}

}  // namespace

std::optional<std::string> Utf8ToCp936(std::string_view utf8) {
    return Convert("GBK", "UTF-8", utf8, GiveUp);
}

std::optional<std::string> Cp936ToUtf8(std::string_view cp936) {
    return Convert("UTF-8", "GBK", cp936, GiveUp);
}

std::optional<std::size_t> Cp936Length(std::string_view utf8) {
    auto converted = Utf8ToCp936(utf8);
    if (!converted)
        return std::nullopt;
    return converted->size();
}

std::string Cp936ToUtf8Lossy(std::string_view cp936) {
    auto replace = [](std::string_view rest, std::string& out) -> std::size_t {
        out += "\xEF\xBF\xBD";
        const auto lead = static_cast<unsigned char>(rest[0]);
        // Example: bytes 0x81 0x0A skip one, leaving the line feed to decode on its own; 0x81 0xFF
        // skip both as one U+FFFD.
        const bool pair = lead >= 0x81 && lead <= 0xFE && rest.size() > 1 &&
                          static_cast<unsigned char>(rest[1]) >= 0x80;
        return pair ? 2 : 1;
    };
    return Convert("UTF-8", "GBK", cp936, replace).value_or(std::string());
}

std::string Utf16ToCp936Lossy(std::string_view utf16, ByteOrder order) {
    auto replace = [](std::string_view rest, std::string& out) -> std::size_t {
        // A lone trailing byte, half a unit, is passed over with nothing written; a whole unit
        // with no GBK code becomes one '?'.
        if (rest.size() < 2)
            return 1;
        out += '?';
        return 2;
    };
    const char* from = order == ByteOrder::kLittleEndian ? "UTF-16LE" : "UTF-16BE";
    return Convert("GBK", from, utf16, replace).value_or(std::string());
}

}  // namespace platform
