#pragma once
// --web.listen-address: HOST:PORT, or :PORT for every IPv4 address of the
// machine, as Prometheus exporters take it. The web server listens on IPv4
// only.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace exporter {

struct ListenAddress {
    std::string host;  // empty: every address
    std::uint16_t port = 0;
};

// Nothing when the text is not of that form (an IPv6 address included).
std::optional<ListenAddress> ParseListenAddress(std::string_view text);

// The IPv4 address to listen on, dotted ("0.0.0.0" for every address), or
// why the host cannot be used. localhost (and names under it) is 127.0.0.1;
// another host name is looked up as IPv4 and its first address taken.
struct Unusable {
    std::string reason;
};
std::variant<std::string, Unusable> ListenHostAddress(const ListenAddress& address);

}  // namespace exporter
