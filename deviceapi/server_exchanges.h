#pragma once
// One request sent to many device servers at once, each over a connection of
// its own, and their replies gathered within one deadline for all: a server
// that never answers costs the others nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "deviceapi/common/netcomm.h"
#include "deviceapi/device_message.h"

namespace deviceapi {

struct ServerReply {
    enum class Stage { kConnect, kSend, kReceive };
    Endpoint server;
    Stage stage = Stage::kConnect;  // the step the exchange ended in
    int result = kCommTimeout;      // 0 once the reply is whole; else as DeviceExchange's
    std::uint32_t received = 0;
    DeviceMessage message;  // the reply
};

// Connects to every server, sends each the request and reads each one whole
// reply of at most `capacity` bytes, all at the same time, until every
// exchange has ended or the deadline has passed. The replies come in the
// order of `servers`.
std::vector<std::unique_ptr<ServerReply>> ExchangeWithAll(const std::vector<Endpoint>& servers,
                                                          const DeviceMessage& request,
                                                          std::uint32_t capacity,
                                                          CommDeadline deadline);

}  // namespace deviceapi
