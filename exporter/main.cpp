// kestrin-exporter: walks keys at an interval and serves what it found as
// Prometheus metrics.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "exporter/metrics_board.h"
#include "exporter/metrics_server.h"
#include "exporter/options.h"
#include "exporter/walk_key_reader.h"
#include "exporter/walk_loop.h"
#include "keyclient/keyclient.h"
#include "platform/regular_file.h"
#include "resources/manager/string_table.h"

namespace {

using manager::FormatString;
using manager::StringId;

void Log(std::string_view line) {
    // One write per line, so that lines of two threads never interleave.
    std::cerr << ("kestrin-exporter: " + std::string(line) + "\n") << std::flush;
}

int CannotServe(const std::string& message) {
    Log(message);
    return exporter::kCannotServe;
}

// The web server's threads, and every thread after them, leave these
// signals to main's wait.
sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

}  // namespace

int main(int argc, char** argv) {
    const exporter::CommandLine line =
        exporter::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!line.options) {
        (line.exitStatus == exporter::kStopped ? std::cout : std::cerr) << line.message;
        return line.exitStatus;
    }
    const exporter::Options& o = *line.options;
    if (!o.config.empty()) {
        if (const auto why = platform::UnreadableFileReason(o.config))
            return CannotServe(
                FormatString(StringId::kCtlUnreadableConfig, o.config.c_str(), why->c_str()));
        keyclient::UseConfigFile(o.config);
    }
    const auto host = exporter::ListenHostAddress(o.listen);
    if (const auto* unusable = std::get_if<exporter::Unusable>(&host))
        return CannotServe(FormatString(StringId::kExporterCannotListen, o.listenText.c_str(),
                                        unusable->reason.c_str()));

    const sigset_t stopSignals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A scraper that goes away in the middle of an answer is no reason to end.
    std::signal(SIGPIPE, SIG_IGN);

    exporter::MetricsBoard board;
    std::unique_ptr<exporter::MetricsServer> server;
    try {
        server = std::make_unique<exporter::MetricsServer>(board, std::get<std::string>(host),
                                                           o.listen.port);
    } catch (const std::runtime_error&) {
        return CannotServe(FormatString(StringId::kExporterCannotListen, o.listenText.c_str(),
                                        manager::Tr(StringId::kExporterAddressUnusable).c_str()));
    }

    exporter::WalkKeyReader reader;
    exporter::WalkLoop loop(reader, o.vendorIds, o.interval, board, Log);
    try {
        loop.Start();
    } catch (const std::system_error& e) {
        Log(std::string("cannot start the walk thread: ") + e.what());
        std::_Exit(exporter::kFailed);
    }
    // The port too, for a port 0 that the system chose.
    Log("listening on " + std::get<std::string>(host) + ":" + std::to_string(server->Port()));

    int signal = 0;
    sigwait(&stopSignals, &signal);
    Log(std::string("stopping on ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT"));
    // Nothing is kept that would need saving; a walk waiting on a stalled
    // key service and the library's keep-alive worker end with the process.
    std::_Exit(exporter::kStopped);
}
