#include "exporter/metrics_server.h"

#include <CivetServer.h>

#include <stdexcept>
#include <string_view>
#include <vector>

namespace exporter {
namespace {

// The version of the text format, as Prometheus asks for it.
constexpr char kMetricsType[] = "text/plain; version=0.0.4; charset=utf-8";
constexpr std::string_view kLandingPage =
    "<!DOCTYPE html>\n<html><head><title>kestrin-exporter</title></head>\n"
    "<body><h1>kestrin-exporter</h1><p><a href=\"/metrics\">Metrics</a></p></body></html>\n";

void Send(mg_connection* connection, const char* type, std::string_view body) {
    mg_send_http_ok(connection, type, static_cast<long long>(body.size()));
    mg_write(connection, body.data(), body.size());
}

class MetricsHandler : public CivetHandler {
public:
    explicit MetricsHandler(const MetricsBoard& board) : board_(board) {}
    bool handleGet(CivetServer*, mg_connection* connection) override {
        const std::shared_ptr<const std::string> text = board_.Text();
        Send(connection, kMetricsType, *text);
        return true;
    }

private:
    const MetricsBoard& board_;
};

class LandingHandler : public CivetHandler {
public:
    bool handleGet(CivetServer*, mg_connection* connection) override {
        Send(connection, "text/html; charset=utf-8", kLandingPage);
        return true;
    }
};

}  // namespace

class MetricsServer::Handlers {
public:
    explicit Handlers(const MetricsBoard& board) : metrics(board) {}
    MetricsHandler metrics;
    LandingHandler landing;
};

MetricsServer::MetricsServer(const MetricsBoard& board, const std::string& ipv4Address,
                             std::uint16_t port)
    : handlers_(std::make_unique<Handlers>(board)) {
    const std::vector<std::string> options{"listening_ports",
                                           ipv4Address + ":" + std::to_string(port),
                                           // A few scrapers at once; a client that sends nothing
                                           // more is let go soon, so that a few of them cannot keep
                                           // the threads from Prometheus.
                                           "num_threads", "4", "request_timeout_ms", "5000"};
    try {
        server_ = std::make_unique<CivetServer>(options);
    } catch (const CivetException& e) {
        throw std::runtime_error(e.what());
    }
    // "$": that page alone, not every path under it.
    server_->addHandler("/$", handlers_->landing);
    server_->addHandler("/metrics$", handlers_->metrics);
    port_ = static_cast<std::uint16_t>(server_->getListeningPorts().at(0));
}

MetricsServer::~MetricsServer() = default;

}  // namespace exporter
