#pragma once
// keyservice-sim serving the heavy key (two shared modules, 512 slots with 8
// processes each), with the client library pointed at it through a
// configuration file that lives as long as this object.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "keyclient/keyclient.h"
#include "peers/keyservice/sim_process.h"

class HeavyKeyService {
public:
    HeavyKeyService()
        : sim_(std::vector<std::string>{
              "--scenario",
              std::string(NETKEY_SOURCE_DIR) + "/peers/keyservice/scenarios/heavy.ini", "--port",
              "0"}) {
        if (!sim_.Ready()) {
            std::fprintf(stderr, "keyservice-sim did not start:\n%s\n", sim_.Log().c_str());
            return;
        }
        if (::mkdtemp(dir_) == nullptr)
            return;
        config_ = std::string(dir_) + "/clicfg.ini";
        std::ofstream(config_) << sim_.ClientConfig();
        keyclient::UseConfigFile(config_);
    }
    ~HeavyKeyService() {
        if (config_.empty())
            return;
        std::remove(config_.c_str());
        ::rmdir(dir_);
    }
    HeavyKeyService(const HeavyKeyService&) = delete;
    HeavyKeyService& operator=(const HeavyKeyService&) = delete;

    bool Ready() const { return !config_.empty(); }
    std::uint16_t TcpPort() const { return sim_.TcpPort(); }

private:
    keyservice::SimProcess sim_;
    char dir_[32] = "/tmp/bench-key-service-XXXXXX";
    std::string config_;
};
