#include "exporter/listen_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace exporter {

std::optional<ListenAddress> ParseListenAddress(std::string_view text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string_view host = text.substr(0, colon);
    const std::string_view port = text.substr(colon + 1);
    // IPv6 addresses and bracketed forms hold colons or brackets; host names
    // and IPv4 addresses never do.
    if (host.find_first_of(":[]") != std::string_view::npos || port.empty())
        return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (error != std::errc() || end != port.data() + port.size() || value > 65535)
        return std::nullopt;
    return ListenAddress{std::string(host), static_cast<std::uint16_t>(value)};
}

std::variant<std::string, Unusable> ListenHostAddress(const ListenAddress& address) {
    if (address.host.empty())
        return std::string("0.0.0.0");
    // The default, so it must not depend on a hosts file, which minimal
    // systems and containers may lack; such names are loopback by definition
    // (RFC 6761).
    std::string lower(address.host.size(), '\0');
    std::transform(address.host.begin(), address.host.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "localhost" || lower.ends_with(".localhost"))
        return std::string("127.0.0.1");
    in_addr ipv4{};
    if (::inet_pton(AF_INET, address.host.c_str(), &ipv4) != 1) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (const int error = ::getaddrinfo(address.host.c_str(), nullptr, &hints, &found);
            error != 0) {
            return Unusable{::gai_strerror(error)};
        }
        ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
    }
    char text[INET_ADDRSTRLEN];
    ::inet_ntop(AF_INET, &ipv4, text, sizeof text);
    return std::string(text);
}

}  // namespace exporter
