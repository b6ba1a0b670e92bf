#include "manager/core/find_failure.h"

#include <cstdio>

namespace manager {

std::string FindFailureReason(std::uint32_t status, const keyclient::ServiceTarget& target) {
    char line[512];
    if (status != keyclient::KS_ERR_EXCHANGE) {
        // "The key service answered status 0x…[: it does not serve this VendorID]"
        std::snprintf(line, sizeof line, "网络锁服务返回状态 0x%08X%s", status,
                      status == kVendorNotServed ? "：该服务不提供此 VendorID" : "");
        return line;
    }
    switch (target.route) {
        case keyclient::ServiceTarget::kNone:
            // "clicfg.ini sets neither bUsedTCP nor bUsedUDP: no request was sent"
            return "clicfg.ini 中 bUsedTCP 和 bUsedUDP 均为 0，未发出请求";
        case keyclient::ServiceTarget::kTcpThenUdp:
            // "No key service answered at HOST port N (TCP, then UDP)"
            std::snprintf(line, sizeof line, "没有网络锁服务应答：%s 端口 %u（TCP，然后 UDP）",
                          target.host.c_str(), unsigned{target.port});
            return line;
        case keyclient::ServiceTarget::kUdp:
            std::snprintf(line, sizeof line, "没有网络锁服务应答：%s 端口 %u（UDP）",
                          target.host.c_str(), unsigned{target.port});
            return line;
    }
    return {};
}

}  // namespace manager
