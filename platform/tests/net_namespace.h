#pragma once
// A network namespace that a test makes itself, so that a broadcast never
// leaves it. Commands and programs enter it with nsenter, which changes the
// network namespace only: "ip -n" and "ip netns exec" also remount / in a
// mount namespace of their own, which fails where / is no mount point (a
// chroot, such as a clean Debian root), and the test would skip there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform::test {

class NetNamespace {
public:
    // Makes the namespace `name` (ip netns add); give it the test's pid, so
    // that a parallel run of the same test makes another.
    explicit NetNamespace(std::string name) : name_(std::move(name)) {
        made_ = Shell("ip netns add " + name_);
    }
    ~NetNamespace() {
        if (made_)
            Shell("ip netns del " + name_);
    }
    NetNamespace(const NetNamespace&) = delete;
    NetNamespace& operator=(const NetNamespace&) = delete;

    // Whether it was made; if not, Failure() says why.
    bool Made() const { return made_; }
    // The last command that failed and what it printed.
    const std::string& Failure() const { return failure_; }
    const std::string& Name() const { return name_; }

    // Runs a command line inside the namespace, e.g. "ip link set lo up".
    bool Run(const std::string& command) {
        return Shell("nsenter --net=" + Path() + " " + command);
    }
    // What runs a program inside the namespace, before the program's name.
    std::vector<std::string> Prefix() const { return {"nsenter", "--net=" + Path()}; }
    // Starts `body` on a thread inside the namespace.
    std::thread Start(std::function<void()> body) const {
        return std::thread([path = Path(), body = std::move(body)] {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
            ASSERT_EQ(::setns(fd, CLONE_NEWNET), 0) << std::strerror(errno);
            ::close(fd);
            body();
        });
    }

private:
    std::string Path() const { return "/run/netns/" + name_; }
    bool Shell(const std::string& command) {
        FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
        if (pipe == nullptr) {
            failure_ = command + ": " + std::strerror(errno);
            return false;
        }
        std::string output;
        char chunk[256];
        while (std::fgets(chunk, sizeof chunk, pipe) != nullptr)
            output += chunk;
        if (::pclose(pipe) == 0)
            return true;
        failure_ = command + ": " + (output.empty() ? "failed" : output);
        return false;
    }

    std::string name_;
    std::string failure_;
    bool made_ = false;
};

}  // namespace platform::test
