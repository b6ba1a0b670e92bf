#include "manager/core/find_failure.h"

#include "keyclient/keyclient.h"
#include "resources/manager/string_table.h"

namespace manager {

std::string FindFailureReason(std::uint32_t status, const keyclient::ServiceTarget& target) {
    if (status != keyclient::KS_ERR_EXCHANGE) {
        return FormatString(
            status == kVendorNotServed ? StringId::kVendorNotServed : StringId::kServiceStatus,
            status);
    }
    switch (target.route) {
        case keyclient::ServiceTarget::kNone:
            return Tr(StringId::kNoTransport);
        case keyclient::ServiceTarget::kTcpThenUdp:
            return FormatString(StringId::kNoAnswerTcpThenUdp, target.host.c_str(),
                                unsigned{target.port});
        case keyclient::ServiceTarget::kUdp:
            return FormatString(StringId::kNoAnswerUdp, target.host.c_str(), unsigned{target.port});
    }
    return {};
}

}  // namespace manager
