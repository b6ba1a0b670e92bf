// keyservice-sim: a stand-in for the key service, serving a scenario file.
//   keyservice-sim --scenario FILE [--bind ADDRESS] [--port N] [--config FILE]
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "peers/keyservice/key_service.h"
#include "peers/keyservice/server.h"
#include "peers/keyservice/transport_cipher.h"
#include "platform/ini_profile.h"

namespace {

constexpr long kDefaultPort = 3152;

constexpr int kUsageError = 2;

void Usage(std::ostream& out) {
    out << "usage: keyservice-sim --scenario FILE [--bind ADDRESS] [--port N] [--config FILE]\n"
           "  Serves the keys of the scenario FILE on TCP and UDP, as a key service does.\n"
           "  --bind ADDRESS  the IPv4 address to listen on (default 127.0.0.1)\n"
           "  --port N        the TCP and UDP port (default 3152; 0 picks a free one)\n"
           "  --config FILE   a clicfg.ini whose TransportKey to use\n"
           "  --help          this text\n"
           "  Prints \"ready tcp=<port> udp=<port>\" when ready; runs until SIGTERM or SIGINT.\n"
           "Exit status: 0 stopped by a signal; 1 the scenario cannot be read or the ports\n"
           "cannot be bound; 2 wrong usage.\n";
}

int UsageError() {
    Usage(std::cerr);
    return kUsageError;
}

void Log(const std::string& line) {
    std::cerr << "keyservice-sim: " << line << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scenarioPath;
    std::string bind = "127.0.0.1";
    std::string configPath;
    long port = kDefaultPort;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(std::cout);
            return 0;
        }
        if (i + 1 >= argc) {
            return UsageError();
        }
        const char* value = argv[++i];
        if (arg == "--scenario") {
            scenarioPath = value;
        } else if (arg == "--bind") {
            bind = value;
        } else if (arg == "--config") {
            configPath = value;
        } else if (arg == "--port") {
            char* end = nullptr;
            port = std::strtol(value, &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) {
                return UsageError();
            }
        } else {
            return UsageError();
        }
    }
    if (scenarioPath.empty()) {
        return UsageError();
    }
    std::string error;
    auto scenario = keyservice::LoadScenario(scenarioPath, &error);
    if (!scenario) {
        Log(error);
        return 1;
    }
    char key[256];
    std::strcpy(key, keyservice::kDefaultTransportKey);
    if (!configPath.empty()) {
        platform::ProfileString("Common", "TransportKey", keyservice::kDefaultTransportKey, key,
                                sizeof key, configPath);
    }
    const keyservice::TransportCipher cipher(key);

    // SIGTERM and SIGINT end the loop through a descriptor it watches.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    const int stopFd = signalfd(-1, &stop, SFD_CLOEXEC);

    keyservice::KeyService service(std::move(*scenario), Log);
    keyservice::Server server(&service, &cipher);
    if (!server.Open(bind, static_cast<std::uint16_t>(port), &error)) {
        Log(error);
        return 1;
    }
    Log("serving " + scenarioPath + " on " + bind);
    std::printf("ready tcp=%u udp=%u\n", server.TcpPort(), server.UdpPort());
    std::fflush(stdout);
    server.Run(stopFd);
    Log("stopped after " + std::to_string(service.KeepAlivesReceived()) + " keep-alives");
    return 0;
}
