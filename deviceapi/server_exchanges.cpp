#include "deviceapi/server_exchanges.h"

#include <poll.h>

#include <optional>

namespace deviceapi {
namespace {

struct Exchange {
    ServerReply* reply = nullptr;
    CommSocket socket;
    std::optional<ReplyReader> reader;  // once the request is sent
    bool ended = false;
};

void End(Exchange* exchange, int result) {
    exchange->reply->result = result;
    exchange->ended = true;
    exchange->socket.Close();
}

// The request is small and a new connection's buffer empty: the send takes
// it at once, and would in any case wait no longer than the deadline.
void SendRequest(Exchange* exchange, const DeviceMessage& request, std::uint32_t capacity,
                 CommDeadline deadline) {
    exchange->reply->stage = ServerReply::Stage::kSend;
    if (const int sent = exchange->socket.Send(request.bytes, MessageLength(request), deadline);
        sent != 0) {
        End(exchange, sent);
        return;
    }
    exchange->reply->stage = ServerReply::Stage::kReceive;
    exchange->reader.emplace(&exchange->reply->message, capacity);
}

// Takes what has arrived, without waiting.
void ReadReply(Exchange* exchange) {
    ReplyReader& reader = *exchange->reader;
    std::size_t got = 0;
    int result = exchange->socket.Receive(reader.Space(), reader.Room(), &got, CommDeadline{});
    if (result == kCommTimeout)
        return;  // nothing after all
    if (result == 0)
        result = reader.Take(got);
    exchange->reply->received = reader.Received();
    if (result != kReplyIncomplete)
        End(exchange, result);
}

}  // namespace

std::vector<std::unique_ptr<ServerReply>> ExchangeWithAll(const std::vector<Endpoint>& servers,
                                                          const DeviceMessage& request,
                                                          std::uint32_t capacity,
                                                          CommDeadline deadline) {
    std::vector<std::unique_ptr<ServerReply>> replies;
    std::vector<Exchange> exchanges;
    replies.reserve(servers.size());
    exchanges.reserve(servers.size());
    for (const Endpoint& server : servers) {
        replies.push_back(std::make_unique<ServerReply>());
        replies.back()->server = server;
        Exchange& exchange = exchanges.emplace_back();
        exchange.reply = replies.back().get();
        exchange.socket = CommSocket::Stream();
        const int started = exchange.socket.StartConnect(server);
        if (started == 0)
            SendRequest(&exchange, request, capacity, deadline);
        else if (started != kCommPending)
            End(&exchange, started);
    }

    std::vector<pollfd> entries;
    std::vector<Exchange*> waiting;
    for (;;) {
        entries.clear();
        waiting.clear();
        for (Exchange& exchange : exchanges) {
            if (exchange.ended)
                continue;
            const short events = exchange.reader ? POLLIN : POLLOUT;  // else still connecting
            entries.push_back(pollfd{exchange.socket.Handle(), events, 0});
            waiting.push_back(&exchange);
        }
        // The deadline is checked apart from the wait, which past it still
        // reports what is ready: servers that keep sending must not hold it.
        if (entries.empty() || CommClock::now() >= deadline.at ||
            CommPoll(entries.data(), entries.size(), deadline) != 0) {
            break;
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            Exchange* exchange = waiting[i];
            if (entries[i].revents == 0)
                continue;
            if (exchange->reader)
                ReadReply(exchange);
            else if (const int connected = exchange->socket.FinishConnect(); connected == 0)
                SendRequest(exchange, request, capacity, deadline);
            else
                End(exchange, connected);
        }
    }
    return replies;
}

}  // namespace deviceapi
