/*
 * Turns the outcome of a service search into the message shown to the user. It picks a string by
 * failure kind and fills in the host, port, status, or host-lookup limit as that message needs.
 */
#include "manager/core/find_failure.h"

#include <chrono>

#include "platform/host_lookup.h"
#include "resources/manager/string_table.h"

namespace manager {

std::string FindFailureReason(std::uint32_t status, const keyclient::FindReport& report) {
    const keyclient::ServiceTarget& target = report.target;
    // The pointer refers to report.target's string, which outlives every FormatString call below.
    const char* host = target.host.c_str();
    const unsigned port = target.port;
    switch (report.failure) {
        case keyclient::FindReport::kAnswered:
            // The status is used only when the service answered, and the vendor-not-served code
            // gets its own wording.
            return FormatString(
                status == kVendorNotServed ? StringId::kVendorNotServed : StringId::kServiceStatus,
                status);
        case keyclient::FindReport::kNoTransport:
            return Tr(StringId::kNoTransport);
        case keyclient::FindReport::kNotResolved:
            return FormatString(StringId::kNameNotResolved, host);
        case keyclient::FindReport::kIpv6Address:
            return FormatString(StringId::kIpv6Address, host);
        case keyclient::FindReport::kLookupTimedOut:
            return FormatString(StringId::kLookupTimedOut, host,
                                static_cast<int>(platform::kHostLookupLimit.count()));
        case keyclient::FindReport::kNoAnswer:
            // The message depends on the route the target was set to use, UDP alone or otherwise.
            return FormatString(target.route == keyclient::ServiceTarget::kUdp
                                    ? StringId::kNoAnswerUdp
                                    : StringId::kNoAnswerTcpThenUdp,
                                host, port);
        case keyclient::FindReport::kBrokenReply:
            return FormatString(
                report.overUdp ? StringId::kBrokenReplyUdp : StringId::kBrokenReplyTcp, host, port);
        case keyclient::FindReport::kCancelled:
            return Tr(StringId::kFindCancelled);
    }
    // A failure value outside the listed kinds yields an empty string.
    return {};
}

}  // namespace manager
