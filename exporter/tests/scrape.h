#pragma once
// Reads an exporter's /metrics over loopback as Prometheus does, and the
// samples out of the text.
#include <chrono>
#include <cstdint>
#include <map>
#include <string>

namespace exporter::test {

struct Scrape {
    long status = 0;  // HTTP status; 0 when there was no answer
    std::string contentType;
    std::string body;
    std::string error;  // why there was no answer
};

// GET of `path` on 127.0.0.1:`port`.
Scrape ScrapeMetrics(std::uint16_t port,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5),
                     const std::string& path = "/metrics");

// Every sample by its series as written, "name{label=\"value\",...}".
std::map<std::string, double> Samples(const std::string& exposition);

}  // namespace exporter::test
