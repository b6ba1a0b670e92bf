/*
 * Turns the exporter's arguments into Options, or into a message and an exit status. Arguments are
 * read left to right, each known option as --name value or --name=value, and the first bad one
 * returns at once with kUsage and a hint to try help; --help returns kStopped and the help text.
 * Values are checked as they are read, and at least one vendor id must be given.
 */
#include "exporter/options.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/codepage.h"
#include "resources/manager/string_table.h"

namespace exporter {
namespace {

using manager::FormatString;
using manager::StringId;
using manager::Tr;

CommandLine Usage(const std::string& problem) {
    return {std::nullopt, kUsage,
            "kestrin-exporter: " + problem + "\n" + Tr(StringId::kExporterTryHelp) + "\n"};
}

// What reaches the key service is the first 8 bytes of the VendorID in code
// page 936; a longer one would be walked under a name that is not its own.
bool VendorIdOfRightForm(const std::string& id) {
    // The length counts code page 936 bytes, so it must be 1 to 8; text that has no such length is
    // refused, as is any control character or DEL.
    const std::optional<std::size_t> length = platform::Cp936Length(id);
    return length && *length >= 1 && *length <= 8 && std::none_of(id.begin(), id.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
           });
}

std::optional<std::chrono::seconds> ParseInterval(std::string_view text) {
    long long seconds = 0;
    // from_chars must use the whole text: "30s" stops at the s and is refused, as is any value
    // outside the shortest and longest interval.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() ||
        seconds < kShortestInterval.count() || seconds > kLongestInterval.count())
        return std::nullopt;
    return std::chrono::seconds(seconds);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h")
            return {std::nullopt, kStopped,
                    FormatString(StringId::kExporterHelp, static_cast<int>(kDefaultPort))};
        // --name value or --name=value.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (name != "--config" && name != "--vendor-id" && name != "--interval" &&
            name != "--web.listen-address") {
            if (arg.starts_with('-'))
                return Usage(FormatString(StringId::kCtlUnknownOption, arg.c_str()));
            return Usage(FormatString(StringId::kExporterUnexpectedArgument, arg.c_str()));
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like, so --config --interval takes
            // --interval as the path.
            value = args[++i];
        } else {
            return Usage(FormatString(StringId::kCtlNeedsValue, name.c_str()));
        }

        if (name == "--config") {
            o.config = value;
        } else if (name == "--vendor-id") {
            if (!VendorIdOfRightForm(value))
                return Usage(FormatString(StringId::kExporterBadVendorId, value.c_str()));
            // A vendor id given twice is refused rather than walked twice.
            if (std::find(o.vendorIds.begin(), o.vendorIds.end(), value) != o.vendorIds.end())
                return Usage(FormatString(StringId::kExporterRepeatedVendorId, value.c_str()));
            o.vendorIds.push_back(value);
        } else if (name == "--interval") {
            const auto interval = ParseInterval(value);
            if (!interval)
                return Usage(FormatString(StringId::kExporterBadInterval,
                                          static_cast<long long>(kShortestInterval.count()),
                                          static_cast<long long>(kLongestInterval.count())));
            o.interval = *interval;
        } else {
            const auto listen = ParseListenAddress(value);
            if (!listen)
                return Usage(FormatString(StringId::kExporterBadListenAddress, value.c_str()));
            o.listen = *listen;
            // The text as typed is kept for messages about the address.
            o.listenText = value;
        }
    }
    if (o.vendorIds.empty())
        return Usage(Tr(StringId::kExporterNoVendorId));
    // When options are present, main reads neither the status nor the message.
    return {std::move(o), kStopped, {}};
}

}  // namespace exporter
