// The network pieces of the latency bench:
//   latency_net relay NETNS_A NETNS_B RTT_MS
//     makes a tun device "nkd0" in each of the two network namespaces (paths
//     such as /run/netns/NAME) and carries every IPv4 packet from one to the
//     other, each held for half the round trip, in order: a round trip costs
//     RTT_MS, as on a real network, without a kernel module.
//   latency_net echo ADDRESS PORT
//     answers every UDP datagram with itself.
//   latency_net ping ADDRESS PORT COUNT
//     sends COUNT datagrams one after another and prints the median round
//     trip in milliseconds.
#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int Fail(const std::string& what) {
    std::fprintf(stderr, "latency_net: %s: %s\n", what.c_str(), std::strerror(errno));
    return 1;
}

// A tun device named "nkd0" in the network namespace at `path`; the calling
// thread stays in that namespace.
int TunIn(const char* path) {
    const int ns = ::open(path, O_RDONLY | O_CLOEXEC);
    if (ns < 0 || ::setns(ns, CLONE_NEWNET) != 0)
        return -1;
    ::close(ns);
    const int fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    ifreq request{};
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::strncpy(request.ifr_name, "nkd0", IFNAMSIZ - 1);
    if (::ioctl(fd, TUNSETIFF, &request) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Held {
    Clock::time_point due;
    std::vector<unsigned char> packet;
};

int Relay(const char* a, const char* b, double rttMs) {
    const int tun[2] = {TunIn(a), TunIn(b)};
    if (tun[0] < 0 || tun[1] < 0)
        return Fail("tun device");
    const auto oneWay = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(rttMs / 2));
    std::deque<Held> queue[2];  // packets read from tun[i], for the other one
    std::printf("ready\n");
    std::fflush(stdout);
    std::vector<unsigned char> buffer(65536);
    for (;;) {
        // Sleeps until the next packet is due (to the kernel timer's slack,
        // some 50 microseconds), or a packet comes.
        std::optional<Clock::time_point> next;
        for (const auto& q : queue) {
            if (!q.empty() && (!next || q.front().due < *next))
                next = q.front().due;
        }
        timespec wait{};
        if (next) {
            const auto left = std::max<Clock::duration>(*next - Clock::now(), Clock::duration{});
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            wait.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
            wait.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        }
        pollfd p[2] = {{tun[0], POLLIN, 0}, {tun[1], POLLIN, 0}};
        if (::ppoll(p, 2, next ? &wait : nullptr, nullptr) < 0 && errno != EINTR)
            return Fail("poll");
        for (int i = 0; i < 2; ++i) {
            for (;;) {
                const ssize_t got = ::read(tun[i], buffer.data(), buffer.size());
                if (got <= 0)
                    break;
                // IPv4 only: what the kernel sends by itself over IPv6 is dropped.
                if ((buffer[0] >> 4) != 4)
                    continue;
                queue[i].push_back({Clock::now() + oneWay, {buffer.begin(), buffer.begin() + got}});
            }
        }
        const auto sendTime = Clock::now();
        for (int i = 0; i < 2; ++i) {
            while (!queue[i].empty() && queue[i].front().due <= sendTime) {
                const auto& packet = queue[i].front().packet;
                [[maybe_unused]] const ssize_t sent =
                    ::write(tun[1 - i], packet.data(), packet.size());
                queue[i].pop_front();
            }
        }
    }
}

sockaddr_in Address(const char* address, const char* port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(std::atoi(port)));
    ::inet_pton(AF_INET, address, &a.sin_addr);
    return a;
}

int Echo(const char* address, const char* port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in at = Address(address, port);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0)
        return Fail("echo socket");
    std::printf("ready\n");
    std::fflush(stdout);
    unsigned char buffer[2048];
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t got =
            ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (got > 0)
            ::sendto(fd, buffer, static_cast<std::size_t>(got), 0,
                     reinterpret_cast<const sockaddr*>(&from), length);
    }
}

int Ping(const char* address, const char* port, int count) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = Address(address, port);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0)
        return Fail("ping socket");
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        unsigned char buffer[8] = {};
        std::memcpy(buffer, &i, sizeof i);
        if (::send(fd, buffer, sizeof buffer, 0) < 0)
            return Fail("ping send");
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) != 1 || ::recv(fd, buffer, sizeof buffer, 0) <= 0) {
            std::fprintf(stderr, "latency_net: ping %d got no answer\n", i);
            return 1;
        }
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%.3f\n", times[times.size() / 2]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "relay" && argc == 5)
        return Relay(argv[2], argv[3], std::atof(argv[4]));
    if (command == "echo" && argc == 4)
        return Echo(argv[2], argv[3]);
    if (command == "ping" && argc == 5)
        return Ping(argv[2], argv[3], std::atoi(argv[4]));
    std::fprintf(stderr,
                 "usage: latency_net relay NETNS_A NETNS_B RTT_MS | echo ADDRESS PORT | "
                 "ping ADDRESS PORT COUNT\n");
    return 64;
}
