/*
 * Implements the key-service client. Each public call checks its arguments, packs a payload with
 * little-endian words and fixed text fields, and sends it through Request. Request fills the
 * shared request_ packet under requestLock_ and hands it to ExchangeRequest. ExchangeRequest
 * stamps the header, picks the first host of the search list and a port, and sends through
 * transport_, whose reply comes back in the same NetMessage. A successful open starts one
 * keep-alive worker that repeats SendKeepAlive until the service refuses or the client is
 * destroyed; workerStopped_ and closing_ coordinate it.
 */
#include "keyclient/key_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "keyclient/keyclient.h"
#include "platform/process_info.h"
#include "platform/prompt.h"
#include "platform/tick.h"

namespace keyclient {

namespace {

// The IPv4 address of `host` in network byte order. A dotted quad is taken
// as it stands (255.255.255.255 meaning a broadcast); anything else is looked
// up by name, so a mistyped address never turns into a broadcast.
std::optional<std::uint32_t> ResolveHost(const std::string& host) {
    in_addr a{};
    // inet_pton accepts only a full dotted quad and already yields network byte order, the same
    // order the sockaddr_in from getaddrinfo carries.
    if (::inet_pton(AF_INET, host.c_str(), &a) == 1) {
        return a.s_addr;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    // An empty host is refused before any lookup; of several results only the first is used.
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

// The reply's value word (find, open), when the reply brought it.
std::optional<std::uint32_t> ReplyValue(const NetMessage& m) {
    // A reply that ends before the value word, such as a refusal carrying only the header, leaves
    // the caller's value untouched.
    if (m.length < kOffValue + 4) {
        return std::nullopt;
    }
    return GetLe32(m.data + kOffValue);
}

// Writes `text` into a fixed field: at most `size` bytes of it, then zeros.
void PutTextField(std::uint8_t* field, const char* text, std::size_t size) {
    // strnlen never reads past size bytes. For size 8, "admin" gives five bytes and three zeros,
    // while a ten-character text fills all eight bytes with no terminator.
    const std::size_t n = ::strnlen(text, size);
    std::memcpy(field, text, n);
    std::memset(field + n, 0, size - n);
}

}  // namespace

KeyClientSetup KeyClientSetup::ForProgram() {
    KeyClientSetup s;
    s.programDirectory = platform::ExecutableDirectory();
    s.adapterAddress = platform::FirstAdapterAddress;
    return s;
}

// option_ is built from setup_ after setup has been moved into it, so this relies on setup_ being
// declared before option_.
KeyClient::KeyClient(KeyClientSetup setup)
    : setup_(std::move(setup)), option_(setup_.programDirectory) {}

KeyClient::~KeyClient() {
    {
        std::lock_guard lock(workerLock_);
        // Set under workerLock_ so that the worker's wait predicate, checked under the same lock,
        // cannot miss it between its check and its sleep.
        closing_ = true;
    }
    workerWake_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

void KeyClient::UseConfigFile(const std::string& path) {
    std::lock_guard lock(requestLock_);
    // Made absolute now, so a later change of working directory does not change which file is
    // read; an empty path returns to the default choice.
    configFile_ = path.empty() ? std::string() : std::filesystem::absolute(path).string();
}

void KeyClient::InitKeyClient() {
    std::lock_guard lock(requestLock_);
    InitLocked();
}

void KeyClient::InitLocked() {
    if (initialised_) {
        return;
    }
    // The flag is set before loading, so only the first call reads the option file and keys the
    // transport; every later call returns at once.
    initialised_ = true;
    option_.Load(configFile_.empty() ? nullptr : configFile_.c_str());
    transport_.Init(option_.TransportKey, option_.TimeOut);
}

bool KeyClient::ExchangeRequest(NetMessage* message) {
    const std::size_t length = kHeaderSize + request_.payloadLength;
    // The header is restamped with the current tick count and the command already in the packet,
    // even when the exchange is then refused.
    WriteHeader(request_.packet, platform::TickCount(), GetBe32(request_.packet + kOffCommand), 0);
    if (!initialised_ || (option_.bUsedTCP == 0 && option_.bUsedUDP == 0)) {
        return false;
    }
    const std::string_view list = option_.SearchList;
    const auto address = ResolveHost(std::string(list.substr(0, list.find(','))));
    if (!address) {
        return false;
    }
    const bool tcp = option_.bUsedTCP != 0;
    // With TCP enabled, the TCP port is used and the protocol lets the transport fall back to UDP;
    // the UDP port is used only when TCP is off.
    message->protocol = tcp ? kViaTcpThenUdp : kViaUdp;
    message->port = htons(static_cast<std::uint16_t>(tcp ? option_.TcpPort : option_.UdpPort));
    message->address = *address;
    // Clipped to the message's capacity, so a longer request is sent cut short.
    message->length = static_cast<std::uint32_t>(std::min(length, kMessageCapacity));
    std::memcpy(message->data, request_.packet, message->length);
    if (transport_.Send(message, true) != NET_OK) {
        return false;
    }
    // A reply too short for a header, or without the magic, is no reply.
    return HasHeader(message->data, message->length);
}

bool KeyClient::Request(std::uint32_t command, const std::uint8_t* payload, std::size_t length,
                        NetMessage* reply) {
    std::lock_guard lock(requestLock_);
    // The command goes into the header big-endian. The payload follows the header, and its length
    // tells ExchangeRequest how much to send.
    PutBe32(request_.packet + kOffCommand, command);
    std::memcpy(request_.packet + kHeaderSize, payload, length);
    request_.payloadLength = length;
    const bool answered = ExchangeRequest(reply);
    // Credentials must not linger in the shared buffer.
    ::explicit_bzero(request_.packet + kHeaderSize, length);
    return answered;
}

std::uint32_t KeyClient::FindKeyService(const char* vendorId, std::uint32_t* value) {
    if (vendorId == nullptr || value == nullptr) {
        return KS_ERR_PARAM;
    }
    std::unique_lock lock(requestLock_);
    // Each find reloads the option file (the chosen one if set, else "./clicfg.ini"), so a changed
    // SearchFlag or search list applies at once. InitLocked still keys the transport only on its
    // first call.
    option_.Load(configFile_.empty() ? "./clicfg.ini" : configFile_.c_str());
    InitLocked();
    // With searching off, the call succeeds without any exchange and leaves *value unchanged.
    if (option_.SearchFlag == 0) {
        return KS_OK;
    }
    PutBe32(request_.packet + kOffCommand, CMD_FIND);
    PutTextField(request_.packet + kHeaderSize, vendorId, kFindPayload);
    request_.payloadLength = kFindPayload;
    NetMessage reply;
    const bool answered = ExchangeRequest(&reply);
    // The lock is released before the reply is read, since reply is local and nothing shared is
    // touched afterwards.
    lock.unlock();
    if (!answered) {
        return KS_ERR_EXCHANGE;
    }
    if (const auto v = ReplyValue(reply)) {
        *value = *v;
    }
    return ReplyStatus(reply);
}

std::uint32_t KeyClient::OpenKeyService(std::uint32_t* handle, std::uint32_t openMode) {
    if (handle == nullptr) {
        return KS_ERR_PARAM;
    }
    std::uint8_t payload[kOpenPayload];
    PutLe32(payload, openMode);
    NetMessage reply;
    if (!Request(CMD_OPEN, payload, sizeof payload, &reply)) {
        return KS_ERR_EXCHANGE;
    }
    std::uint32_t status = ReplyStatus(reply);
    // The handle bytes are the caller's whatever the status says.
    if (const auto h = ReplyValue(reply)) {
        *handle = *h;
    }
    // Only one open can win the flag, even when two run at once.
    bool stopped = true;
    // compare_exchange turns workerStopped_ from true to false for exactly one caller. While a
    // worker runs the flag stays false, so later opens start none.
    if (status == KS_OK && workerStopped_.compare_exchange_strong(stopped, false)) {
        StartKeepAliveWorker(*handle, &status);
    }
    return status;
}

void KeyClient::StartKeepAliveWorker(std::uint32_t handle, std::uint32_t* status) {
    bool started = true;
    {
        std::lock_guard lock(workerLock_);
        try {
            // The previous worker has ended: it set the flag on its way out.
            if (worker_.joinable()) {
                worker_.join();
            }
            worker_ = std::thread(&KeyClient::KeepAliveWorker, this, handle);
        } catch (const std::system_error&) {
            started = false;
        }
    }
    if (!started) {
        // A failed thread start shows an OK prompt, and the open then reports KS_ERR_THREAD
        // instead of the service's status.
        platform::Prompt({"dd", "dd", platform::PromptKind::Ok, platform::PromptAnswer::Ok});
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!started) {
        *status = KS_ERR_THREAD;
    }
}

void KeyClient::KeepAliveWorker(std::uint32_t handle) {
    while (!workerStopped_) {
        // A refusal sets workerStopped_ back to true so that a later successful open can start a
        // new worker. Any other result, a failed exchange included, keeps the worker going.
        if (SendKeepAlive(handle, 0) == KS_KEEPALIVE_REFUSED) {
            workerStopped_ = true;
            return;
        }
        std::unique_lock lock(workerLock_);
        // Sleeps for keepAliveInterval between reports. The predicate lets a notify from the
        // destructor end the wait, and the worker then returns without touching workerStopped_.
        if (workerWake_.wait_for(lock, setup_.keepAliveInterval, [this] { return closing_; })) {
            return;
        }
    }
}

std::uint32_t KeyClient::SendKeepAlive(std::uint32_t handle, std::uint8_t module) {
    if (module >= kModuleCount) {
        return KS_ERR_PARAM;
    }
    platform::HardwareAddress mac{};
    std::string why;
    // When there is no adapter lookup, or it fails, nothing is sent and the reason text is
    // dropped.
    if (!setup_.adapterAddress || !setup_.adapterAddress(&mac, &why)) {
        return KS_ERR_ADAPTER;
    }
    // Layout: handle at 0, module at 4, the six adapter bytes at 5, the process id at 11, with the
    // words little-endian.
    std::uint8_t payload[kKeepAlivePayload];
    PutLe32(payload, handle);
    payload[4] = module;
    std::memcpy(payload + 5, mac.data(), mac.size());
    PutLe32(payload + 11, platform::ProcessId());
    NetMessage reply;
    if (!Request(CMD_KEEP_ALIVE, payload, sizeof payload, &reply)) {
        return KS_ERR_EXCHANGE;
    }
    return ReplyStatus(reply);
}

std::uint32_t KeyClient::DataQuery(std::uint32_t command, const std::uint8_t* payload,
                                   std::size_t length, std::uint8_t* out, std::uint32_t* outLen) {
    NetMessage reply;
    if (!Request(command, payload, length, &reply)) {
        return KS_ERR_EXCHANGE;
    }
    // A reply that ends before the data sets *outLen to 0 and leaves out untouched.
    if (reply.length < kOffData) {
        *outLen = 0;
    } else {
        *outLen = GetLe32(reply.data + kOffValue);
        // Only what arrived, and never past the caller's buffer.
        const std::size_t copy =
            std::min<std::size_t>({*outLen, reply.length - kOffData, kMaxReplyData});
        // For a length word of 1000 with 40 data bytes arrived, *outLen reports 1000 while only 40
        // bytes are copied.
        std::memcpy(out, reply.data + kOffData, copy);
    }
    return ReplyStatus(reply);
}

std::uint32_t KeyClient::QueryModule(std::uint32_t handle, std::uint8_t module, std::uint8_t* out,
                                     std::uint32_t* outLen) {
    if (out == nullptr || outLen == nullptr) {
        return KS_ERR_PARAM;
    }
    std::uint8_t payload[kQueryModulePayload];
    PutLe32(payload, handle);
    payload[4] = module;
    return DataQuery(CMD_QUERY_MODULE, payload, sizeof payload, out, outLen);
}

std::uint32_t KeyClient::QueryConnection(std::uint32_t handle, std::uint8_t module,
                                         std::uint8_t* out, std::uint32_t* outLen,
                                         std::uint32_t slot) {
    if (module >= kModuleCount || out == nullptr || outLen == nullptr) {
        return KS_ERR_PARAM;
    }
    std::uint8_t payload[kQueryConnectionPayload];
    PutLe32(payload, handle);
    payload[4] = module;
    PutLe32(payload + 5, slot);
    return DataQuery(CMD_QUERY_CONNECTION, payload, sizeof payload, out, outLen);
}

std::uint32_t KeyClient::QueryConnectionProcess(std::uint32_t handle, std::uint8_t module,
                                                std::uint8_t* out, std::uint32_t* outLen,
                                                std::uint32_t slot, std::uint32_t index) {
    if (module >= kModuleCount || slot >= kSlotCount || index >= kProcessIndexCount ||
        out == nullptr || outLen == nullptr) {
        return KS_ERR_PARAM;
    }
    std::uint8_t payload[kQueryProcessPayload];
    PutLe32(payload, handle);
    payload[4] = module;
    PutLe32(payload + 5, slot);
    PutLe32(payload + 9, index);
    return DataQuery(CMD_QUERY_PROCESS, payload, sizeof payload, out, outLen);
}

std::uint32_t KeyClient::DeleteConnection(std::uint32_t handle, std::uint8_t module,
                                          const std::uint8_t* mac, std::uint32_t pid,
                                          const char* user, const char* password) {
    if (module >= kModuleCount || user == nullptr || password == nullptr) {
        return KS_ERR_PARAM;
    }
    std::uint8_t payload[kDeleteConnectionPayload] = {};
    PutLe32(payload, handle);
    payload[4] = module;
    if (mac != nullptr) {
        // A null adapter address sends six zero bytes, taken from the zeroed payload.
        std::memcpy(payload + 5, mac, 6);
    }
    PutLe32(payload + 11, pid);
    // Both credential fields follow the pid from offset 15, each kCredentialFieldSize bytes and
    // zero-padded by PutTextField.
    PutTextField(payload + 15, user, kCredentialFieldSize);
    PutTextField(payload + 15 + kCredentialFieldSize, password, kCredentialFieldSize);
    NetMessage reply;
    const bool answered = Request(CMD_DELETE_CONNECTION, payload, sizeof payload, &reply);
    // The password leaves no copy behind on the stack.
    ::explicit_bzero(payload, sizeof payload);
    ::explicit_bzero(reply.data + reply.length, sizeof reply.data - reply.length);
    if (!answered) {
        return KS_ERR_EXCHANGE;
    }
    return ReplyStatus(reply);
}

KeyClient& ProcessKeyClient() {
    // Never destroyed: the keep-alive worker may run until the process ends.
    static KeyClient* const client = new KeyClient(KeyClientSetup::ForProgram());
    return *client;
}

}  // namespace keyclient
