#include "platform/ini_profile.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/codepage.h"
#include "platform/regular_file.h"
#include "platform/trim.h"

namespace platform {
namespace {

// Ctrl-Z, the end-of-file mark some editors still write, is a blank to Windows.
constexpr std::string_view kBlanks = " \t\v\f\x1A";

bool IsBlank(char c) {
    return kBlanks.find(c) != std::string_view::npos;
}

std::string_view Trim(std::string_view s) {
    return platform::Trim(s, kBlanks);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](unsigned char c) {
                   return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
               };
               return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
           });
}

// A file that starts with a UTF-16 byte-order mark is Unicode to Windows, and
// its ANSI calls hand the values over in the ANSI code page, 936 for the
// programs these files are written for. Any other file is read byte for byte.
std::optional<std::string> UnicodeFileText(std::string_view raw) {
    if (raw.starts_with("\xFF\xFE"))
        return Utf16ToCp936Lossy(raw.substr(2), ByteOrder::kLittleEndian);
    if (raw.starts_with("\xFE\xFF"))
        return Utf16ToCp936Lossy(raw.substr(2), ByteOrder::kBigEndian);
    return std::nullopt;
}

// The raw (trimmed) value of the first matching key in the first matching
// section, or nothing.
std::optional<std::string> FindValue(std::string_view raw, std::string_view section,
                                     std::string_view key) {
    const std::optional<std::string> unicode = UnicodeFileText(raw);
    const std::string_view text = unicode ? std::string_view(*unicode) : raw;
    bool seenSection = false;
    bool inSection = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            if (inSection)
                return std::nullopt;  // the first matching section wins
            std::size_t close = line.find(']');
            std::string_view name = Trim(line.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            inSection = !seenSection && EqualNoCase(name, section);
            seenSection = seenSection || inSection;
            continue;
        }
        if (!inSection)
            continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        if (EqualNoCase(Trim(line.substr(0, eq)), key)) {
            return std::string(Trim(line.substr(eq + 1)));
        }
    }
    return std::nullopt;
}

std::uint32_t ParseInt(std::string_view v) {
    std::size_t i = 0;
    while (i < v.size() && IsBlank(v[i]))
        ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+'))
        negative = v[i++] == '-';
    unsigned base = 10;
    if (i + 1 < v.size() && v[i] == '0' && (v[i + 1] == 'x' || v[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    std::uint32_t value = 0;
    for (; i < v.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(v[i]);
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            break;
        }
        value = value * base + digit;  // wraps in 32 bits, as the original does
    }
    return negative ? 0u - value : value;
}

std::size_t CopyCut(std::string_view value, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0)
        return 0;
    std::size_t n = std::min(value.size(), size - 1);
    if (n > 0)
        std::memcpy(buffer, value.data(), n);  // an empty view may have no data
    buffer[n] = '\0';
    return n;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

std::uint32_t ProfileIntFromText(const char* section, const char* key, int fallback,
                                 const std::string& text) {
    const auto value = FindValue(text, section, key);
    // An empty value, quoted or not, is no number.
    const std::string_view number = value ? Unquote(*value) : std::string_view();
    if (number.empty())
        return static_cast<std::uint32_t>(fallback);
    return ParseInt(number);
}

std::size_t ProfileStringFromText(const char* section, const char* key, const char* fallback,
                                  char* buffer, std::size_t size, const std::string& text) {
    auto value = FindValue(text, section, key);
    if (!value) {
        return CopyCut(Trim(fallback ? std::string_view(fallback) : std::string_view()), buffer,
                       size);
    }
    return CopyCut(Unquote(*value), buffer, size);
}

std::uint32_t ProfileInt(const char* section, const char* key, int fallback,
                         const std::string& file) {
    // A file that cannot be read reads as an empty one: every key missing.
    return ProfileIntFromText(section, key, fallback,
                              ReadRegularFile(file, kMaxConfigFileBytes).value_or(std::string()));
}

std::size_t ProfileString(const char* section, const char* key, const char* fallback, char* buffer,
                          std::size_t size, const std::string& file) {
    return ProfileStringFromText(
        section, key, fallback, buffer, size,
        ReadRegularFile(file, kMaxConfigFileBytes).value_or(std::string()));
}

}  // namespace platform
