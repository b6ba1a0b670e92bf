#include "keyclient/session.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/config_folders.h"
#include "platform/process_info.h"
#include "platform/prompt.h"

namespace keyclient {

namespace {

// The IPv4 address of `host` in network byte order. A dotted quad is taken
// as it stands (255.255.255.255 meaning a broadcast); anything else is looked
// up by name, so a mistyped address never turns into a broadcast.
std::optional<std::uint32_t> ResolveHost(const std::string& host) {
    in_addr a{};
    if (::inet_pton(AF_INET, host.c_str(), &a) == 1) {
        return a.s_addr;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 ||
        found == nullptr) {
        return std::nullopt;
    }
    const std::uint32_t address =
        reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(found);
    return address;
}

std::uint32_t ReplyStatus(const NetMessage& m) {
    return GetBe32(m.data + kOffStatus);
}

// A value reply (find, open) brings a status and a 4-byte value; one too
// short for its value is no answer, so that nothing is taken from nothing.
bool ReadValueReply(const NetMessage& m, std::uint32_t* status, std::uint32_t* value) {
    if (m.length < kOffValue + 4) {
        return false;
    }
    *status = ReplyStatus(m);
    *value = GetLe32(m.data + kOffValue);
    return true;
}

// Writes `text` into a fixed field: at most `size` bytes of it, then zeros.
void PutTextField(std::uint8_t* field, const char* text, std::size_t size) {
    const std::size_t n = ::strnlen(text, size);
    std::memcpy(field, text, n);
    std::memset(field + n, 0, size - n);
}

}  // namespace

SessionSetup SessionSetup::ForProgram() {
    SessionSetup s;
    s.configFolders =
        platform::ExecutableConfigFolders(platform::ExecutableDirectory(), "kestrinmanager");
    s.adapterAddress = platform::FirstAdapterAddress;
    return s;
}

Session::Session(SessionSetup setup) : setup_(std::move(setup)), option_(setup_.configFolders) {}

void Session::UseConfigFile(const std::string& path) {
    std::error_code error;
    std::string chosen = path.empty() ? path : std::filesystem::absolute(path, error).string();
    if (error) {
        // No current directory to resolve against: the path as given.
        chosen = path;
    }
    RequestTurn turn(requestLock_, {});
    configFile_ = std::move(chosen);
}

void Session::InitKeyClient() {
    RequestTurn turn(requestLock_, {});
    InitLocked();
}

void Session::InitLocked() {
    if (initialised_) {
        return;
    }
    initialised_ = true;
    option_.Load(configFile_.empty() ? nullptr : configFile_.c_str());
    transport_.Init(option_.TransportKey, option_.TimeOut);
}

ServiceTarget Session::TargetLocked() const {
    ServiceTarget target;
    if (option_.bUsedTCP == 0 && option_.bUsedUDP == 0) {
        return target;
    }
    const std::string_view list = option_.SearchList;
    // An empty entry names this machine, as the lookup of an empty name does
    // on Windows, where these files are written.
    const std::string_view host = list.substr(0, list.find(','));
    target.host = host.empty() ? "127.0.0.1" : std::string(host);
    const bool tcp = option_.bUsedTCP != 0;
    target.route = tcp ? ServiceTarget::kTcpThenUdp : ServiceTarget::kUdp;
    target.port = static_cast<std::uint16_t>(tcp ? option_.TcpPort : option_.UdpPort);
    return target;
}

ServiceTarget Session::RequestTarget() {
    std::lock_guard lock(targetLock_);
    return loadedTarget_;
}

bool Session::ExchangeRequest(NetMessage* message, std::stop_token stop) {
    const std::size_t length = kHeaderSize + request_.payloadLength;
    WriteHeader(request_.packet, setup_.tickCount(), GetBe32(request_.packet + kOffCommand), 0);
    if (!initialised_) {
        return false;
    }
    const ServiceTarget target = TargetLocked();
    if (target.route == ServiceTarget::kNone) {
        return false;
    }
    const auto address = ResolveHost(target.host);
    if (!address) {
        return false;
    }
    message->protocol = target.route == ServiceTarget::kTcpThenUdp ? kViaTcpThenUdp : kViaUdp;
    message->port = htons(target.port);
    message->address = *address;
    message->length = static_cast<std::uint32_t>(std::min(length, kMessageCapacity));
    std::memcpy(message->data, request_.packet, message->length);
    if (transport_.Send(message, true, std::move(stop)) != NET_OK) {
        return false;
    }
    // A reply too short for a header, or without the magic, is no reply.
    return HasHeader(message->data, message->length);
}

bool Session::Exchange(std::uint32_t command, const std::uint8_t* payload, std::size_t length,
                       NetMessage* reply, std::stop_token stop) {
    PutBe32(request_.packet + kOffCommand, command);
    std::memcpy(request_.packet + kHeaderSize, payload, length);
    request_.payloadLength = length;
    const bool answered = ExchangeRequest(reply, std::move(stop));
    // A request may carry the administrator's password: neither the shared
    // buffer nor the message keeps a copy of it, answered or not.
    ::explicit_bzero(request_.packet + kHeaderSize, length);
    const std::size_t kept = answered ? reply->length : 0;
    ::explicit_bzero(reply->data + kept, sizeof reply->data - kept);
    return answered;
}

bool Session::Request(std::uint32_t command, const std::uint8_t* payload, std::size_t length,
                      NetMessage* reply, std::stop_token stop) {
    RequestTurn turn(requestLock_, stop);
    return turn && Exchange(command, payload, length, reply, std::move(stop));
}

std::uint32_t Session::FindKeyService(const char* vendorId, std::uint32_t* value) {
    if (vendorId == nullptr || value == nullptr) {
        return KS_ERR_PARAM;
    }
    std::uint8_t payload[kFindPayload];
    PutTextField(payload, vendorId, kFindPayload);
    NetMessage reply;
    {
        RequestTurn turn(requestLock_, {});
        option_.Load(configFile_.empty() ? "./clicfg.ini" : configFile_.c_str());
        InitLocked();
        {
            std::lock_guard lock(targetLock_);
            loadedTarget_ = TargetLocked();
        }
        if (option_.SearchFlag == 0) {
            return KS_OK;
        }
        if (!Exchange(CMD_FIND, payload, sizeof payload, &reply, {})) {
            return KS_ERR_EXCHANGE;
        }
    }
    std::uint32_t status = 0;
    std::uint32_t found = 0;
    if (!ReadValueReply(reply, &status, &found)) {
        return KS_ERR_EXCHANGE;
    }
    *value = found;
    return status;
}

std::uint32_t Session::OpenKeyService(std::uint32_t* handle, std::uint32_t openMode) {
    if (handle == nullptr) {
        return KS_ERR_PARAM;
    }
    std::uint8_t payload[kOpenPayload];
    PutLe32(payload, openMode);
    NetMessage reply;
    std::uint32_t status = 0;
    std::uint32_t opened = 0;
    if (!Request(CMD_OPEN, payload, sizeof payload, &reply) ||
        !ReadValueReply(reply, &status, &opened)) {
        return KS_ERR_EXCHANGE;
    }
    // The handle bytes are the caller's whatever the status says.
    *handle = opened;
    // Only one open can win the flag, even when two run at once.
    bool stopped = true;
    if (status == KS_OK && workerStopped_.compare_exchange_strong(stopped, false)) {
        StartKeepAliveWorker(opened, &status);
    }
    return status;
}

void Session::StartKeepAliveWorker(std::uint32_t handle, std::uint32_t* status) {
    bool started = true;
    {
        std::lock_guard lock(workerLock_);
        try {
            // The previous worker has ended: it set the flag on its way out.
            worker_ = std::jthread(
                [this, handle](std::stop_token stop) { KeepAliveWorker(std::move(stop), handle); });
        } catch (const std::system_error&) {
            started = false;
        }
    }
    if (!started) {
        platform::Prompt({"dd", "dd", platform::PromptKind::kOk, platform::PromptAnswer::kOk});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!started) {
        *status = KS_ERR_THREAD;
    }
}

void Session::KeepAliveWorker(std::stop_token stop, std::uint32_t handle) {
    std::mutex sleepLock;
    std::condition_variable_any sleeping;
    while (!workerStopped_) {
        if (SendKeepAlive(handle, 0, stop) == KS_KEEPALIVE_REFUSED) {
            workerStopped_ = true;
            return;
        }
        std::unique_lock lock(sleepLock);
        sleeping.wait_for(lock, stop, setup_.keepAliveInterval, [] { return false; });
        if (stop.stop_requested()) {
            return;
        }
    }
}

std::uint32_t Session::SendKeepAlive(std::uint32_t handle, std::uint8_t module,
                                     std::stop_token stop) {
    if (module >= kModuleCount) {
        return KS_ERR_PARAM;
    }
    platform::HardwareAddress mac{};
    std::string why;
    if (!setup_.adapterAddress || !setup_.adapterAddress(&mac, &why)) {
        return KS_ERR_ADAPTER;
    }
    std::uint8_t payload[kKeepAlivePayload];
    PutLe32(payload, handle);
    payload[4] = module;
    std::memcpy(payload + 5, mac.data(), mac.size());
    PutLe32(payload + 11, platform::ProcessId());
    NetMessage reply;
    if (!Request(CMD_KEEP_ALIVE, payload, sizeof payload, &reply, std::move(stop))) {
        return KS_ERR_EXCHANGE;
    }
    return ReplyStatus(reply);
}

std::uint32_t Session::DataQuery(std::uint32_t command, const std::uint8_t* payload,
                                 std::size_t length, std::uint8_t* out, std::uint32_t* outLen,
                                 std::stop_token stop) {
    NetMessage reply;
    if (!Request(command, payload, length, &reply, std::move(stop))) {
        return KS_ERR_EXCHANGE;
    }
    if (reply.length < kOffData) {
        *outLen = 0;
    } else {
        *outLen = GetLe32(reply.data + kOffValue);
        // Only what arrived, and never past the caller's buffer.
        const std::size_t copy =
            std::min<std::size_t>({*outLen, reply.length - kOffData, kMaxReplyData});
        std::memcpy(out, reply.data + kOffData, copy);
    }
    return ReplyStatus(reply);
}

std::uint32_t Session::QueryModule(std::uint32_t handle, std::uint8_t module, std::uint8_t* out,
                                   std::uint32_t* outLen, std::stop_token stop) {
    if (out == nullptr || outLen == nullptr) {
        return KS_ERR_PARAM;
    }
    std::uint8_t payload[kQueryModulePayload];
    PutLe32(payload, handle);
    payload[4] = module;
    return DataQuery(CMD_QUERY_MODULE, payload, sizeof payload, out, outLen, std::move(stop));
}

std::uint32_t Session::QueryConnection(std::uint32_t handle, std::uint8_t module, std::uint8_t* out,
                                       std::uint32_t* outLen, std::uint32_t slot,
                                       std::stop_token stop) {
    if (module >= kModuleCount || out == nullptr || outLen == nullptr) {
        return KS_ERR_PARAM;
    }
    std::uint8_t payload[kQueryConnectionPayload];
    PutLe32(payload, handle);
    payload[4] = module;
    PutLe32(payload + 5, slot);
    return DataQuery(CMD_QUERY_CONNECTION, payload, sizeof payload, out, outLen, std::move(stop));
}

std::uint32_t Session::QueryConnectionProcess(std::uint32_t handle, std::uint8_t module,
                                              std::uint8_t* out, std::uint32_t* outLen,
                                              std::uint32_t slot, std::uint32_t index,
                                              std::stop_token stop) {
    if (module >= kModuleCount || slot >= kSlotCount || index >= kProcessIndexCount ||
        out == nullptr || outLen == nullptr) {
        return KS_ERR_PARAM;
    }
    std::uint8_t payload[kQueryProcessPayload];
    PutLe32(payload, handle);
    payload[4] = module;
    PutLe32(payload + 5, slot);
    PutLe32(payload + 9, index);
    return DataQuery(CMD_QUERY_PROCESS, payload, sizeof payload, out, outLen, std::move(stop));
}

std::uint32_t Session::DeleteConnection(std::uint32_t handle, std::uint8_t module,
                                        const std::uint8_t* mac, std::uint32_t pid,
                                        const char* user, const char* password) {
    if (module >= kModuleCount || user == nullptr || password == nullptr) {
        return KS_ERR_PARAM;
    }
    std::uint8_t payload[kDeleteConnectionPayload] = {};
    PutLe32(payload, handle);
    payload[4] = module;
    if (mac != nullptr) {
        std::memcpy(payload + 5, mac, 6);
    }
    PutLe32(payload + 11, pid);
    PutTextField(payload + 15, user, kCredentialFieldSize);
    PutTextField(payload + 15 + kCredentialFieldSize, password, kCredentialFieldSize);
    NetMessage reply;
    const bool answered = Request(CMD_DELETE_CONNECTION, payload, sizeof payload, &reply);
    // The password leaves no copy behind on the stack.
    ::explicit_bzero(payload, sizeof payload);
    if (!answered) {
        return KS_ERR_EXCHANGE;
    }
    return ReplyStatus(reply);
}

Session& ProcessSession() {
    // Never destroyed: the keep-alive worker may run until the process ends.
    static Session* const client = new Session(SessionSetup::ForProgram());
    return *client;
}

}  // namespace keyclient
