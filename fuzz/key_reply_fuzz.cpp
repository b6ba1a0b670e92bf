// The key-service reply path from the socket on: deciphering, the magic
// check, the header conversion and the value and data replies with their
// length words, and the reading of a reply whole. The first input byte picks
// the request (and, with its top bit, a reply sent without enciphering); the
// rest is the reply as the service would mean it, enciphered in whole blocks
// by a loopback peer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "fuzz/loopback_peer.h"
#include "keyclient/keyclient.h"
#include "keyclient/session.h"
#include "peers/keyservice/transport_cipher.h"
#include "peers/keyservice/wire.h"

namespace {

using namespace keyclient;

constexpr std::uint32_t kRequests[] = {CMD_FIND,          CMD_OPEN,
                                       CMD_QUERY_MODULE,  CMD_QUERY_CONNECTION,
                                       CMD_QUERY_PROCESS, CMD_DELETE_CONNECTION,
                                       CMD_KEEP_ALIVE};

struct Harness {
    std::mutex lock;
    std::uint32_t command = 0;  // the request the reply below answers
    fuzz::Bytes reply;
    bool encipher = true;
    // The peer's side is the stand-in's code, not the library's.
    keyservice::TransportCipher cipher;
    std::unique_ptr<fuzz::LoopbackPeer> peer;
    std::unique_ptr<Session> client;

    Harness() {
        peer = std::make_unique<fuzz::LoopbackPeer>(
            [this](const fuzz::Bytes& request) { return Answer(request); });
        char dir[] = "/tmp/fuzz-key-reply-XXXXXX";
        if (::mkdtemp(dir) == nullptr)
            std::abort();
        // UDP stays off and nothing listens there: a failed TCP exchange
        // retries over UDP and fails at once.
        std::ofstream(std::string(dir) + "/clicfg.ini")
            << "[Common]\nTimeOut=1\nSearchFlag=1\n[TCPUDP]\nbUsedTCP=1\nbUsedUDP=0\nTcpPort="
            << peer->Port() << "\nUdpPort=" << peer->Port() << "\nSearchList=127.0.0.1\n";
        SessionSetup setup;
        setup.configFolders = {dir};
        setup.keepAliveInterval = std::chrono::hours(24);
        setup.adapterAddress = [](platform::HardwareAddress* a, std::string*) {
            *a = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
            return true;
        };
        client = std::make_unique<Session>(std::move(setup));
        std::uint32_t value = 0;
        Set(CMD_FIND, {}, true);
        client->FindKeyService("fuzzkey", &value);  // initialises the client
    }

    void Set(std::uint32_t c, fuzz::Bytes r, bool e) {
        std::lock_guard guard(lock);
        command = c;
        reply = std::move(r);
        encipher = e;
    }

    // One reply, then the connection closes, as a key service does: a reply
    // that is not whole ends there.
    std::optional<fuzz::PeerReply> Answer(fuzz::Bytes request) {
        cipher.Decipher(request.data(), request.size());
        const auto asked = keyservice::ReadRequest(request);
        std::lock_guard guard(lock);
        fuzz::Bytes answer;
        const bool fuzzed = asked && asked->command == command;
        if (fuzzed) {
            answer = reply;
        } else {
            // The keep-alive worker's own report: a plain success.
            answer.resize(keyservice::kHeaderLength);
            keyservice::WritePacket(0, asked ? asked->command : 0, 0, {}, answer.data());
        }
        if (answer.empty())
            return std::nullopt;
        if (!fuzzed || encipher)
            cipher.Encipher(answer.data(), answer.size());
        return fuzz::PeerReply(std::move(answer), true);
    }
};

// Whether `reply` (in clear, at most 512 bytes, followed by the end of the
// connection) is a whole reply to `command`: a packet with as many bytes as
// its shape says (the header; a 4-byte value; a length word and that many
// data bytes, up to 512 in all), or a refusal (a status other than 0) that
// ends before its value or length word.
bool IsWholeReply(std::uint32_t command, const fuzz::Bytes& reply) {
    if (!keyservice::ReadRequest(reply))
        return false;
    if (command == CMD_DELETE_CONNECTION || command == CMD_KEEP_ALIVE)
        return true;
    if (reply.size() < 32)
        return keyservice::ReadBe32(&reply[24]) != 0;
    if (command == CMD_FIND || command == CMD_OPEN)
        return true;
    const std::uint64_t whole = 32 + std::uint64_t{keyservice::ReadLe32(&reply[28])};
    return reply.size() >= std::min<std::uint64_t>(whole, keyservice::kMaxPacket);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    if (size < 1)
        return 0;
    const std::uint32_t command = kRequests[(data[0] & 0x7F) % std::size(kRequests)];
    const bool encipher = (data[0] & 0x80) == 0;
    fuzz::Bytes reply(data + 1, data + size);
    harness.Set(command, reply, encipher);
    // The client reads at most 512 bytes, however many segments they take.
    if (reply.size() > keyservice::kMaxPacket)
        reply.resize(keyservice::kMaxPacket);
    const bool whole = encipher && IsWholeReply(command, reply);

    // Exactly the 480 bytes the interface asks for: a byte more is caught.
    auto out = std::make_unique<std::uint8_t[]>(kMaxReplyData);
    std::uint32_t outLen = 0xDEADBEEF;
    std::uint32_t value = 0xDEADBEEF;
    std::uint32_t status = 0;
    Session& client = *harness.client;
    switch (command) {
        case CMD_FIND:
            status = client.FindKeyService("fuzzkey", &value);
            break;
        case CMD_OPEN:
            status = client.OpenKeyService(&value, 1);
            break;
        case CMD_QUERY_MODULE:
            status = client.QueryModule(7, 3, out.get(), &outLen);
            break;
        case CMD_QUERY_CONNECTION:
            status = client.QueryConnection(7, 3, out.get(), &outLen, 511);
            break;
        case CMD_QUERY_PROCESS:
            status = client.QueryConnectionProcess(7, 3, out.get(), &outLen, 511, 254);
            break;
        case CMD_DELETE_CONNECTION: {
            const std::uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
            status = client.DeleteConnection(7, 3, mac, 99, "admin", "secret");
            break;
        }
        default:
            status = client.SendKeepAlive(7, 0);
            break;
    }

    if (!encipher)
        return 0;  // garbage after deciphering: anything but a crash will do
    if (!whole) {
        if (status != KS_ERR_EXCHANGE || value != 0xDEADBEEF || outLen != 0xDEADBEEF)
            __builtin_trap();
        return 0;
    }
    // The reply's status at offset 24; its value or data length word at 28,
    // its data from 32.
    const std::uint32_t serviceStatus = keyservice::ReadBe32(&reply[24]);
    if (status != serviceStatus && !(command == CMD_OPEN && status == KS_ERR_THREAD))
        __builtin_trap();
    const bool valueReply = command == CMD_FIND || command == CMD_OPEN;
    if (valueReply && value != (reply.size() < 32 ? 0xDEADBEEF : keyservice::ReadLe32(&reply[28])))
        __builtin_trap();
    if (command == CMD_QUERY_MODULE || command == CMD_QUERY_CONNECTION ||
        command == CMD_QUERY_PROCESS) {
        if (reply.size() < 32) {
            if (outLen != 0)
                __builtin_trap();
        } else {
            // The length word as it came; the data, up to 480 bytes.
            if (outLen != keyservice::ReadLe32(&reply[28]))
                __builtin_trap();
            std::size_t arrived = reply.size() - 32;
            if (arrived > outLen)
                arrived = outLen;
            if (arrived > kMaxReplyData)
                arrived = kMaxReplyData;
            if (std::memcmp(out.get(), &reply[32], arrived) != 0)
                __builtin_trap();
        }
    }
    return 0;
}
