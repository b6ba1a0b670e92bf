#include "keyclient/session.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/config_folders.h"
#include "platform/host_lookup.h"
#include "platform/process_info.h"
#include "platform/prompt.h"

namespace keyclient {

namespace {

std::uint32_t ReplyStatus(const NetMessage& m) {
    return GetBe32(m.data + kOffStatus);
}

// The 4-byte value of a whole value reply (find, open); none in a refusal
// that is the header alone.
std::optional<std::uint32_t> ReplyValue(const NetMessage& m) {
    if (m.length < kOffData) {
        return std::nullopt;
    }
    return GetLe32(m.data + kOffValue);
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
    maxInFlight_ = option_.MaxInFlight;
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

FindReport Session::LastFind() {
    std::lock_guard lock(reportLock_);
    return lastFind_;
}

FindReport::Failure Session::LookUpConfigured(std::stop_token stop) {
    if (lookedUp_) {
        return lookUpFailure_;
    }
    FindReport::Failure failure = FindReport::kAnswered;
    in_addr dotted{};
    in6_addr six{};
    if (target_.route == ServiceTarget::kNone) {
        failure = FindReport::kNoTransport;
    } else if (::inet_pton(AF_INET, target_.host.c_str(), &dotted) == 1) {
        // A dotted quad as it stands (255.255.255.255 meaning a broadcast):
        // a mistyped address is looked up as a name, never a broadcast.
        configured_ = Endpoint{dotted.s_addr, target_.port, 0};
    } else if (::inet_pton(AF_INET6, target_.host.c_str(), &six) == 1) {
        failure = FindReport::kIpv6Address;
    } else {
        const platform::HostLookup found =
            platform::LookUpHost(target_.host, setup_.hostLookupLimit, stop, setup_.resolveHost);
        switch (found.result) {
            case platform::HostLookup::kFound:
                configured_ = Endpoint{found.address, target_.port, 0};
                break;
            case platform::HostLookup::kNotFound:
                failure = FindReport::kNotResolved;
                break;
            case platform::HostLookup::kTimedOut:
                failure = FindReport::kLookupTimedOut;
                break;
            case platform::HostLookup::kCancelled:
                // Not an answer about the name: the next request asks again.
                return FindReport::kCancelled;
        }
    }
    if (configured_) {
        configured_->protocol =
            target_.route == ServiceTarget::kTcpThenUdp ? kViaTcpThenUdp : kViaUdp;
    }
    lookedUp_ = true;
    lookUpFailure_ = failure;
    return failure;
}

std::optional<Session::Endpoint> Session::RequestEndpoint(std::uint32_t command,
                                                          std::stop_token stop) {
    std::lock_guard lock(endpointLock_);
    if (pinned_) {
        return pinned_;
    }
    if (!initialised_ || LookUpConfigured(std::move(stop)) != FindReport::kAnswered) {
        return std::nullopt;
    }
    // Only a find or an open may ask every service on the network; the
    // answer pins the one that replied. A delete carries the password.
    if (configured_->address == INADDR_BROADCAST && command != CMD_OPEN) {
        return std::nullopt;
    }
    return configured_;
}

RequestLock::Clock::time_point Session::TurnDeadline() const {
    return RequestLock::Clock::now() + std::chrono::seconds(transport_.TimeoutSeconds()) +
           std::chrono::seconds(10);
}

Session::Exchanged Session::Exchange(std::uint32_t command, const std::uint8_t* payload,
                                     std::size_t length, const Endpoint& to, NetMessage* reply,
                                     std::stop_token stop) {
    // Each exchange builds its request in a buffer of its own, so that
    // queries can be in flight together.
    std::uint8_t packet[kRequestCapacity];
    std::memcpy(packet + kHeaderSize, payload, length);
    const std::size_t size = kHeaderSize + length;
    WriteHeader(packet, setup_.tickCount(), command, 0);
    reply->protocol = to.protocol;
    reply->port = htons(to.port);
    reply->address = to.address;
    reply->reply = ReplyShapeOf(command);
    // A lost query datagram is sent again; a delete never is.
    reply->resendable = IsQuery(command);
    reply->length = static_cast<std::uint32_t>(std::min(size, kMessageCapacity));
    std::memcpy(reply->data, packet, reply->length);
    const int sent = transport_.Send(reply, true, std::move(stop));
    // A request may carry the administrator's password: neither the
    // request's buffer nor the message keeps a copy of it, answered or not.
    ::explicit_bzero(packet + kHeaderSize, length);
    const std::size_t kept = sent == NET_OK ? reply->length : 0;
    ::explicit_bzero(reply->data + kept, sizeof reply->data - kept);
    switch (sent) {
        case NET_OK:
            return Exchanged::kAnswered;
        case NET_ERR_CANCELLED:
            return Exchanged::kCancelled;
        case NET_ERR_BAD_REPLY:
            return Exchanged::kBrokenReply;
        default:
            return Exchanged::kNoAnswer;
    }
}

void Session::PinAnswerer(std::uint32_t command, const NetMessage& reply, const Endpoint& to) {
    if (ReplyStatus(reply) != KS_OK) {
        return;
    }
    // A find answered from a broadcast names the service that answered; so
    // does an open when no find asked (searching off).
    if (command == CMD_FIND || (command == CMD_OPEN && !pinned_)) {
        pinned_ = Endpoint{reply.address, to.port, to.protocol};
    }
}

Session::Exchanged Session::Request(std::uint32_t command, const std::uint8_t* payload,
                                    std::size_t length, NetMessage* reply, std::stop_token stop) {
    RequestTurn turn(requestLock_, stop, TurnDeadline(),
                     IsQuery(command) ? maxInFlight_.load() : 1);
    if (!turn) {
        return stop.stop_requested() ? Exchanged::kCancelled : Exchanged::kNoAnswer;
    }
    const std::optional<Endpoint> to = RequestEndpoint(command, stop);
    if (!to) {
        return Exchanged::kNoService;
    }
    const Exchanged exchanged = Exchange(command, payload, length, *to, reply, std::move(stop));
    if (exchanged == Exchanged::kAnswered) {
        PinAnswerer(command, *reply, *to);
    }
    return exchanged;
}

std::uint32_t Session::FindKeyService(const char* vendorId, std::uint32_t* value,
                                      std::stop_token stop) {
    if (vendorId == nullptr || value == nullptr) {
        return KS_ERR_PARAM;
    }
    std::uint8_t payload[kFindPayload];
    PutTextField(payload, vendorId, kFindPayload);
    NetMessage reply;
    FindReport report;
    RequestTurn turn(requestLock_, stop, TurnDeadline());
    if (!turn) {
        return KS_ERR_EXCHANGE;
    }
    option_.Load(configFile_.empty() ? "./clicfg.ini" : configFile_.c_str());
    maxInFlight_ = option_.MaxInFlight;
    InitLocked();
    target_ = report.target = TargetLocked();
    lookedUp_ = false;
    configured_.reset();
    const auto finish = [&](FindReport::Failure failure) {
        report.failure = failure;
        std::lock_guard lock(reportLock_);
        lastFind_ = report;
    };
    if (option_.SearchFlag == 0) {
        // Nothing is asked: the configured host is looked up when the first
        // request needs it, and that request's answer pins a broadcast's.
        pinned_.reset();
        finish(FindReport::kAnswered);
        return KS_OK;
    }
    if (const FindReport::Failure failure = LookUpConfigured(stop);
        failure != FindReport::kAnswered) {
        finish(failure);
        return KS_ERR_EXCHANGE;
    }
    switch (Exchange(CMD_FIND, payload, sizeof payload, *configured_, &reply, std::move(stop))) {
        case Exchanged::kAnswered:
            break;
        case Exchanged::kBrokenReply:
            report.overUdp = reply.overUdp;
            finish(FindReport::kBrokenReply);
            return KS_ERR_EXCHANGE;
        case Exchanged::kCancelled:
            finish(FindReport::kCancelled);
            return KS_ERR_EXCHANGE;
        default:
            finish(FindReport::kNoAnswer);
            return KS_ERR_EXCHANGE;
    }
    PinAnswerer(CMD_FIND, reply, *configured_);
    if (const auto answered = ReplyValue(reply)) {
        *value = *answered;
    }
    finish(FindReport::kAnswered);
    return ReplyStatus(reply);
}

std::uint32_t Session::OpenKeyService(std::uint32_t* handle, std::uint32_t openMode,
                                      std::stop_token stop) {
    if (handle == nullptr) {
        return KS_ERR_PARAM;
    }
    std::uint8_t payload[kOpenPayload];
    PutLe32(payload, openMode);
    NetMessage reply;
    if (Request(CMD_OPEN, payload, sizeof payload, &reply, std::move(stop)) !=
        Exchanged::kAnswered) {
        return KS_ERR_EXCHANGE;
    }
    std::uint32_t status = ReplyStatus(reply);
    const std::optional<std::uint32_t> opened = ReplyValue(reply);
    // The handle bytes are the caller's whatever the status says.
    if (opened) {
        *handle = *opened;
    }
    // Only one open can win the flag, even when two run at once.
    bool stopped = true;
    if (status == KS_OK && workerStopped_.compare_exchange_strong(stopped, false)) {
        StartKeepAliveWorker(*opened, &status);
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
    if (Request(CMD_KEEP_ALIVE, payload, sizeof payload, &reply, std::move(stop)) !=
        Exchanged::kAnswered) {
        return KS_ERR_EXCHANGE;
    }
    return ReplyStatus(reply);
}

std::uint32_t Session::DataQuery(std::uint32_t command, const std::uint8_t* payload,
                                 std::size_t length, std::uint8_t* out, std::uint32_t* outLen,
                                 std::stop_token stop) {
    NetMessage reply;
    if (Request(command, payload, length, &reply, std::move(stop)) != Exchanged::kAnswered) {
        return KS_ERR_EXCHANGE;
    }
    // The reply is whole: its data are there up to the length word, or to
    // the 512 bytes of a reply; never past the caller's buffer. A refusal
    // may be the header alone, with no data.
    if (reply.length < kOffData) {
        *outLen = 0;
    } else {
        *outLen = GetLe32(reply.data + kOffValue);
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
                                        const char* user, const char* password,
                                        std::stop_token stop) {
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
    const bool answered = Request(CMD_DELETE_CONNECTION, payload, sizeof payload, &reply,
                                  std::move(stop)) == Exchanged::kAnswered;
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
