#pragma once
// kestrin-exporter's command line.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "exporter/listen_address.h"

namespace exporter {

enum Exit {
    kStopped = 0,     // SIGTERM or SIGINT
    kFailed = 1,      // the system could not start a thread
    kUsage = 2,       // a bad command line, a VendorID of the wrong form
    kCannotServe = 3  // a configuration file that cannot be read, an address it cannot listen on
};

// The port the exporter takes when --web.listen-address names none.
inline constexpr std::uint16_t kDefaultPort = 9839;
inline constexpr std::chrono::seconds kDefaultInterval{60};
inline constexpr std::chrono::seconds kShortestInterval{10};
inline constexpr std::chrono::seconds kLongestInterval{86'400};

struct Options {
    std::string config;  // empty: the default folders
    std::vector<std::string> vendorIds;
    std::chrono::seconds interval = kDefaultInterval;
    std::string listenText = "localhost:" + std::to_string(kDefaultPort);
    ListenAddress listen{"localhost", kDefaultPort};
};

// Options to run with, or the exit status and what to print: on standard
// output for --help, else on standard error.
struct CommandLine {
    std::optional<Options> options;
    int exitStatus = kStopped;
    std::string message;
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace exporter
