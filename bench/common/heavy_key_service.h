#pragma once
// keyservice-sim serving the heavy key (two shared modules, 512 slots with 8
// processes each), with the client library pointed at it through a
// configuration file that lives as long as this object.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "keyclient/tests/fake_service.h"
#include "peers/keyservice/sim_process.h"

class HeavyKeyService {
public:
    // `maxInFlight` 0 leaves the client's default.
    explicit HeavyKeyService(unsigned maxInFlight = 0)
        : sim_(std::vector<std::string>{
              "--scenario",
              std::string(NETKEY_SOURCE_DIR) + "/peers/keyservice/scenarios/heavy.ini", "--port",
              "0"}) {
        if (!sim_.Ready()) {
            std::fprintf(stderr, "keyservice-sim did not start:\n%s\n", sim_.Log().c_str());
            return;
        }
        std::string config = sim_.ClientConfig();
        if (maxInFlight != 0)
            config.insert(config.find('\n') + 1,
                          "MaxInFlight=" + std::to_string(maxInFlight) + "\n");
        config_ = std::make_unique<keyclient::test::ConfigInUse>(config);
    }

    bool Ready() const { return config_ != nullptr; }
    std::uint16_t TcpPort() const { return sim_.TcpPort(); }

private:
    keyservice::SimProcess sim_;
    std::unique_ptr<keyclient::test::ConfigInUse> config_;
};
