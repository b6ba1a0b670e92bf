// Any file contents, any section and key, any buffer size: the reader must
// stay inside its buffers and always terminate the string.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/ini_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::size_t buffer_size = data[0] % 40;  // 0 included: nothing may be written
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    static const char* const kNames[][2] = {{"Common", "TimeOut"},
                                            {"TCPUDP", "SearchList"},
                                            {"NET_CONFIG", "HOSTADDR"},
                                            {"net_config", "udpport"},
                                            {"", ""},
                                            {"x", "k"}};
    for (const auto& name : kNames) {
        platform::ProfileIntFromText(name[0], name[1], 7, text);
        char buffer[40];
        std::memset(buffer, 'Z', sizeof buffer);
        std::size_t n =
            platform::ProfileStringFromText(name[0], name[1], "dflt", buffer, buffer_size, text);
        if (buffer_size > 0 && (n >= buffer_size || buffer[n] != '\0'))
            __builtin_trap();
        if (buffer_size == 0 && (n != 0 || buffer[0] != 'Z'))
            __builtin_trap();
        // No fallback at all reads as "".
        n = platform::ProfileStringFromText(name[0], name[1], nullptr, buffer, buffer_size, text);
        if (buffer_size > 0 && (n >= buffer_size || buffer[n] != '\0'))
            __builtin_trap();
    }
    return 0;
}
