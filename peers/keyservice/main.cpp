// keyservice-sim: a stand-in for the key service, serving a scenario file
// (one key; --scenario again for each further key).
//   keyservice-sim --scenario FILE [--scenario FILE...] [--bind ADDRESS] [--port N]
//                  [--config FILE]
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "peers/keyservice/key_service.h"
#include "peers/keyservice/server.h"
#include "peers/keyservice/transport_cipher.h"
#include "platform/ini_profile.h"

namespace {

constexpr long kDefaultPort = 3152;

constexpr int kUsageError = 2;

void Usage(std::ostream& out) {
    out << "usage: keyservice-sim --scenario FILE [--scenario FILE...] [--bind ADDRESS] [--port "
           "N]\n"
           "                      [--config FILE]\n"
           "  Serves the keys of the scenario FILEs on TCP and UDP, as a key service does;\n"
           "  each FILE is one key.\n"
           "  --bind ADDRESS  the IPv4 address to listen on (default 127.0.0.1)\n"
           "  --port N        the TCP and UDP port (default 3152; 0 picks a free one)\n"
           "  --config FILE   a clicfg.ini whose TransportKey to use\n"
           "  --help          this text\n"
           "  Prints \"ready tcp=<port> udp=<port>\" when ready; runs until SIGTERM or SIGINT;\n"
           "  SIGHUP restarts the service (every key gets a new handle).\n"
           "Exit status: 0 stopped by a signal; 1 a scenario cannot be read or the ports\n"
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
    std::vector<std::string> scenarioPaths;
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
            scenarioPaths.push_back(value);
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
    if (scenarioPaths.empty()) {
        return UsageError();
    }
    std::string error;
    std::vector<keyservice::Scenario> keys;
    for (const std::string& path : scenarioPaths) {
        auto scenario = keyservice::LoadScenario(path, &error);
        if (!scenario) {
            Log(path + ": " + error);
            return 1;
        }
        keys.push_back(std::move(*scenario));
    }
    char key[256];
    std::strcpy(key, keyservice::kDefaultTransportKey);
    if (!configPath.empty()) {
        platform::ProfileString("Common", "TransportKey", keyservice::kDefaultTransportKey, key,
                                sizeof key, configPath);
    }
    const keyservice::TransportCipher cipher(key);

    // SIGTERM and SIGINT end the loop, SIGHUP restarts the service, through
    // a descriptor it watches.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);

    keyservice::KeyService service(std::move(keys), Log);
    keyservice::Server server(&service, &cipher);
    if (!server.Open(bind, static_cast<std::uint16_t>(port), &error)) {
        Log(error);
        return 1;
    }
    std::string served;
    for (const std::string& path : scenarioPaths) {
        served += (served.empty() ? "" : ", ") + path;
    }
    Log("serving " + served + " on " + bind);
    std::printf("ready tcp=%u udp=%u\n", server.TcpPort(), server.UdpPort());
    std::fflush(stdout);
    server.Run(signalFd);
    Log("stopped after " + std::to_string(service.KeepAlivesReceived()) + " keep-alives");
    return 0;
}
