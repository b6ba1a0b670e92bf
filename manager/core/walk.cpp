#include "manager/core/walk.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "manager/core/node_text.h"

namespace manager {
namespace {

std::uint32_t ReadU32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

TreeNode Leaf(std::string text, int image = kImageBranch) {
    return {std::move(text), image, {}};
}

class Walker {
public:
    Walker(KeyService& service, std::uint32_t handle, ModuleTable& table, WalkSink& sink,
           std::stop_token stop)
        : service_(service), handle_(handle), table_(table), sink_(sink), stop_(std::move(stop)) {}

    bool Run() {
        if (!sink_.Restart(Leaf(text::kRoot)))
            return false;
        for (int m = 0; m < kModuleCount; ++m) {
            if (Stopped() || !WalkModule(m))
                return false;
        }
        return true;
    }

private:
    bool Stopped() const { return stop_.stop_requested(); }

    std::uint8_t* Cleared() {
        buffer_.fill(0);
        return buffer_.data();
    }

    bool WalkModule(int m) {
        const auto module = static_cast<std::uint8_t>(m);
        std::uint8_t* reply = Cleared();
        service_.QueryModule(handle_, module, reply, &length_, stop_);
        const std::uint32_t shared = reply[0];
        const std::uint32_t current = ReadU32(reply + 1);
        const std::uint32_t max = ReadU32(reply + 5);
        if (max == 0 || current == 0)
            return true;

        TreeNode node = Leaf(text::Module(m));
        node.children = {Leaf(shared ? text::kShared : text::kPrivate, kImageLeaf),
                         Leaf(text::CurrentConnections(current), kImageLeaf),
                         Leaf(text::MaxConnections(max), kImageLeaf)};
        if (!sink_.AddModule(m, std::move(node)))
            return false;
        ModuleSlot& slot = table_.modules[m];
        slot.shared = shared;
        slot.max_connections = max;
        slot.current_connections = current;

        for (std::uint32_t j = 0; j < kConnectionSlots; ++j) {
            if (Stopped() || !WalkConnection(m, slot, j))
                return false;
        }
        return true;
    }

    bool WalkConnection(int m, ModuleSlot& module_slot, std::uint32_t j) {
        const auto module = static_cast<std::uint8_t>(m);
        ConnectionSlot& c = module_slot.connections[j];
        std::uint8_t* reply = Cleared();
        service_.QueryConnection(handle_, module, reply, &length_, j, stop_);
        std::memcpy(c.adapter_address.data(), reply, c.adapter_address.size());
        c.last_connect_time = ReadU32(reply + 6);
        c.process_count = ReadU32(reply + 10);
        c.use_state = reply[14];

        // Only ids this walk received are kept for display: a slot that now
        // reads 0 must not go on showing an id from an earlier walk.
        const std::uint32_t asked =
            module_slot.shared ? std::min<std::uint32_t>(c.process_count, kProcessSlots) : 1;
        for (std::uint32_t k = 0; k < asked; ++k) {
            if (Stopped())
                return false;
            std::uint8_t* p = Cleared();
            service_.QueryConnectionProcess(handle_, module, p, &length_, j, k, stop_);
            c.process_ids[k] = ReadU32(p);
        }
        if (c.use_state == 0)
            return true;
        return sink_.AddConnection(m, ConnectionNode(module_slot.shared != 0, c, asked));
    }

    static TreeNode ConnectionNode(bool shared, const ConnectionSlot& c, std::uint32_t asked) {
        TreeNode processes = Leaf(text::kProcesses);
        for (std::uint32_t k = 0; k < asked; ++k) {
            if (shared && c.process_ids[k] == 0)
                continue;
            processes.children.push_back(Leaf(text::ProcessId(c.process_ids[k])));
        }
        TreeNode node = Leaf(text::kConnection);
        node.children.reserve(5);
        node.children.push_back(Leaf(text::AdapterAddress(c.adapter_address)));
        node.children.push_back(Leaf(text::LastConnectTime(c.last_connect_time)));
        node.children.push_back(Leaf(text::ProcessCount(c.process_count)));
        node.children.push_back(Leaf(text::UseState(c.use_state)));
        node.children.push_back(std::move(processes));
        return node;
    }

    KeyService& service_;
    const std::uint32_t handle_;
    ModuleTable& table_;
    WalkSink& sink_;
    const std::stop_token stop_;
    std::array<std::uint8_t, kReplyBufferBytes> buffer_{};
    std::uint32_t length_ = 0;
};

}  // namespace

bool Walk(KeyService& service, std::uint32_t handle, ModuleTable& table, WalkSink& sink,
          std::stop_token stop) {
    return Walker(service, handle, table, sink, std::move(stop)).Run();
}

}  // namespace manager
