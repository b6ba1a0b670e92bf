#pragma once
// The web server: /metrics answers with the board's text, / with a page
// that links to it; anything else is not found.
#include <cstdint>
#include <memory>
#include <string>

#include "exporter/metrics_board.h"

class CivetServer;

namespace exporter {

class MetricsServer {
public:
    // Listens on `ipv4Address`:`port` (port 0: one the system chooses).
    // Throws std::runtime_error when it cannot.
    MetricsServer(const MetricsBoard& board, const std::string& ipv4Address, std::uint16_t port);
    ~MetricsServer();  // stops listening and waits for the answers under way
    MetricsServer(const MetricsServer&) = delete;
    MetricsServer& operator=(const MetricsServer&) = delete;

    std::uint16_t Port() const { return port_; }

private:
    class Handlers;
    std::unique_ptr<Handlers> handlers_;
    std::unique_ptr<CivetServer> server_;
    std::uint16_t port_ = 0;
};

}  // namespace exporter
