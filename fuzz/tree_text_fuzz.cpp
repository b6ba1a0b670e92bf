// The console reads the module number and the adapter address of a
// force-disconnect back out of the tree's node texts, and parses typed
// addresses strictly in the usual spellings. Any text: no read outside it,
// and the readers agree with an independent reading and with the texts the
// tree writes.
#include <array>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "manager/core/disconnect_target.h"
#include "manager/core/module_table.h"
#include "manager/core/node_text.h"

namespace {

// Independent reading of "spaces, sign, digits": strtoll on the same prefix.
std::int32_t DecimalOracle(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    std::size_t end = i;
    if (end < text.size() && (text[end] == '-' || text[end] == '+'))
        ++end;
    std::size_t digits = end;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == end)
        return 0;
    errno = 0;
    const long long value = std::strtoll(text.substr(i, digits - i).c_str(), nullptr, 10);
    if (errno == ERANGE || value > INT32_MAX || value < -static_cast<long long>(INT32_MAX) - 1)
        return 0;
    return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the input's size, so reads past the view are caught.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string_view view(text.data(), text.size());

    if (manager::ReadDecimal(view) != DecimalOracle(text))
        __builtin_trap();
    manager::ModuleNumberFromText(view);
    // A typed address the strict reader takes is its twelve hexadecimal
    // digits, read in pairs; in the tree's own spelling the lenient reader
    // agrees.
    if (const auto strict = manager::ParseAdapterAddress(view)) {
        std::string digits;
        for (const char c : text) {
            if (std::isxdigit(static_cast<unsigned char>(c)))
                digits += c;
        }
        if (digits.size() != 12)
            __builtin_trap();
        for (std::size_t i = 0; i < strict->size(); ++i) {
            if (std::strtoul(digits.substr(i * 2, 2).c_str(), nullptr, 16) != (*strict)[i])
                __builtin_trap();
        }
        if (size == 17 && manager::AdapterAddressFromText(view) != *strict)
            __builtin_trap();
    }

    // Texts the tree writes read back to their values.
    if (size >= 7) {
        const std::array<std::uint8_t, 6> address = {data[0], data[1], data[2],
                                                     data[3], data[4], data[5]};
        const std::string shown = manager::AdapterAddressText(address);
        if (manager::AdapterAddressFromText(shown) != address ||
            manager::ParseAdapterAddress(shown) != address)
            __builtin_trap();
        const int module = data[6] % manager::kModuleCount;
        if (manager::ModuleNumberFromText(manager::ModuleText(module)) != module)
            __builtin_trap();
    }
    return 0;
}
