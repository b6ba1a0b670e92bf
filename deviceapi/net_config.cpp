/*
 * Reads the NET_CONFIG section of the client's ini file into a NetConfig, finds which
 * configuration folder that file is taken from, and turns a NetConfig into an EnumerationPlan:
 * either one TCP server or discovery datagrams, with the address and port to use. PlanEnumeration
 * parses hosts made only of digits and dots with ParseDottedAddress and leaves every other name to
 * ResolveHostName, which looks it up within a time limit and can be stopped. The usual order of
 * calls is NetConfigFile, then ReadNetConfig, then PlanEnumeration, then ResolveHostName when the
 * plan's byName is set.
 */
#include "deviceapi/net_config.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

#include "deviceapi/common/debug_log.h"
#include "platform/config_folders.h"
#include "platform/host_lookup.h"
#include "platform/ini_profile.h"
#include "platform/regular_file.h"

namespace deviceapi {
namespace {

constexpr char kSection[] = "NET_CONFIG";

}  // namespace

NetConfig ReadNetConfig(const std::string& file) {
    platform::RegularFileError error = platform::RegularFileError::kNone;
    // A failed read leaves the text empty, so each key below falls back to its default.
    const std::string text =
        platform::ReadRegularFile(file, kMaxNetConfigBytes, &error).value_or(std::string());
    // Only these two errors are traced; any other failed read gives the defaults without a line.
    if (error == platform::RegularFileError::kNotRegular)
        TraceWrite(kTraceDetail, "配置文件%s不是普通文件，未读取", file.c_str());
    else if (error == platform::RegularFileError::kTooLarge)
        TraceWrite(kTraceDetail, "配置文件%s大于1 MiB，未读取", file.c_str());
    NetConfig config{};
    // The buffer size bounds the copy, so a 300-character HOSTADDR keeps its first 255 characters
    // and the terminator.
    platform::ProfileStringFromText(kSection, "HOSTADDR", "", config.hostAddress,
                                    sizeof config.hostAddress, text);
    platform::ProfileStringFromText(kSection, "DEVELOPERID", "ALL", config.developerId,
                                    sizeof config.developerId, text);
    config.udpPort = platform::ProfileIntFromText(kSection, "UDPPORT", 7900, text);
    // Its default of 0 means no fixed server unless TCPPORT is given.
    config.tcpPort = platform::ProfileIntFromText(kSection, "TCPPORT", 0, text);
    return config;
}

std::string NetConfigFile(const std::vector<std::string>& folders) {
    return platform::ChooseConfigFolder(folders, {kNetConfigFile}) + "/" + kNetConfigFile;
}

bool ParseDottedAddress(std::string_view text, std::uint8_t* address) {
    std::uint8_t parts[4] = {};
    std::size_t count = 0;
    unsigned value = 0;
    bool digits = false;
    // The loop runs one step past the end, so the end of the text closes the last part just as a
    // dot does.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '.') {
            // An empty part ("192..1", or a trailing dot in "192.168.1.") or a fifth part fails.
            if (!digits || count == 4)
                return false;
            // Parts never reached stay 0 from the initializer, so "192.168" becomes 192.168.0.0.
            parts[count++] = static_cast<std::uint8_t>(value);
            value = 0;
            digits = false;
        } else if (text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
            digits = true;
            // Checked after every digit, so value never grows past 2559; leading zeros still
            // parse, and "0255" is 255.
            if (value > 255)
                return false;
        } else {
            return false;
        }
    }
    // The caller's address is written only on success.
    std::memcpy(address, parts, sizeof parts);
    return true;
}

EnumerationPlan PlanEnumeration(const NetConfig& config) {
    EnumerationPlan plan{};
    plan.host = config.hostAddress;
    // Only the low 16 bits count: 65536 becomes 0, which means no fixed server, and 65537 becomes
    // port 1.
    const auto tcpPort = static_cast<std::uint16_t>(config.tcpPort & 0xFFFF);
    plan.fixedServer = !plan.host.empty() && tcpPort != 0;
    in_addr number{};
    if (plan.host.empty()) {
        std::memset(plan.address, 0xFF, sizeof plan.address);  // broadcast
    } else if (plan.host.find_first_not_of("0123456789.") == std::string::npos) {
        // On failure the address keeps the zeros from plan{}.
        plan.badAddress = !ParseDottedAddress(plan.host, plan.address);
    } else if (::inet_aton(plan.host.c_str(), &number) != 0) {
        // A number in a spelling of the resolver's own (hexadecimal, one
        // 32-bit word) is no name, and would be read otherwise than written.
        plan.badAddress = true;
    } else {
        // address stays zero, and the caller looks up host instead.
        plan.byName = true;  // never an address made up from part of a name
    }
    // A fixed server uses the TCP port; otherwise discovery goes to UDPPORT, which defaults to
    // 7900.
    plan.port = plan.fixedServer ? tcpPort : static_cast<std::uint16_t>(config.udpPort & 0xFFFF);
    return plan;
}

std::optional<Endpoint> ResolveHostName(const std::string& host, std::uint16_t port,
                                        std::chrono::milliseconds limit, std::stop_token stop) {
    const platform::HostLookup found = platform::LookUpHost(host, limit, std::move(stop));
    if (found.result != platform::HostLookup::kFound) {
        return std::nullopt;
    }
    Endpoint endpoint{};
    // Copies the four address bytes in the order they are stored in the lookup result.
    std::memcpy(endpoint.address, &found.address, 4);
    endpoint.port = port;
    return endpoint;
}

}  // namespace deviceapi
