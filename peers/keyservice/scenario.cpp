#include "peers/keyservice/scenario.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/ini_profile.h"

namespace keyservice {

namespace {

constexpr char kMissing[] = "\x01";

class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    std::optional<std::string> Text(const std::string& section, const char* key) const {
        char buffer[8192];
        platform::ProfileStringFromText(section.c_str(), key, kMissing, buffer, sizeof buffer,
                                        text_);
        if (std::string(buffer) == kMissing) {
            return std::nullopt;
        }
        return std::string(buffer);
    }
    std::uint32_t Number(const std::string& section, const char* key,
                         std::uint32_t fallback) const {
        return platform::ProfileIntFromText(section.c_str(), key, static_cast<int>(fallback),
                                            text_);
    }

private:
    const std::string& text_;
};

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) {
        return {};
    }
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::vector<std::string> Split(const std::string& s, char by) {
    std::vector<std::string> parts;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, by)) {
        parts.push_back(Trim(part));
    }
    return parts;
}

bool ParseMac(const std::string& s, std::array<std::uint8_t, 6>* mac) {
    unsigned b[6];
    char sep[5];
    if (std::sscanf(s.c_str(), "%2x%c%2x%c%2x%c%2x%c%2x%c%2x", &b[0], &sep[0], &b[1], &sep[1],
                    &b[2], &sep[2], &b[3], &sep[3], &b[4], &sep[4], &b[5]) != 11) {
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        (*mac)[i] = static_cast<std::uint8_t>(b[i]);
    }
    return true;
}

// "YYYY-MM-DD HH:MM:SS" in UTC, or plain seconds since 1970.
bool ParseTime(const std::string& s, std::uint32_t* seconds) {
    std::tm t{};
    char end;
    if (std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d%c", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour,
                    &t.tm_min, &t.tm_sec, &end) == 6) {
        t.tm_year -= 1900;
        t.tm_mon -= 1;
        *seconds = static_cast<std::uint32_t>(::timegm(&t));
        return true;
    }
    std::uint32_t v;
    if (std::sscanf(s.c_str(), "%" SCNu32 "%c", &v, &end) == 1) {
        *seconds = v;
        return true;
    }
    return false;
}

bool ParsePids(const std::string& s, std::vector<std::uint32_t>* pids) {
    std::stringstream in(s);
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        const unsigned long v = std::strtoul(word.c_str(), &end, 0);
        if (*end != '\0' || v > 0xFFFFFFFFul) {
            return false;
        }
        pids->push_back(static_cast<std::uint32_t>(v));
    }
    return pids->size() <= 255;
}

// "adapter address, last connect time, use state, process ids"
bool ParseSlot(const std::string& line, Connection* c) {
    const auto f = Split(line, ',');
    if (f.size() != 4 || !ParseMac(f[0], &c->mac) || !ParseTime(f[1], &c->lastConnect)) {
        return false;
    }
    c->inUse = static_cast<std::uint8_t>(std::strtoul(f[2].c_str(), nullptr, 0));
    return ParsePids(f[3], &c->pids);
}

// Made-up connections for load: `count` slots with `processes` each.
void FillModule(unsigned module, std::uint32_t count, std::uint32_t processes, Module* m) {
    for (std::uint32_t s = 0; s < count && s < kSlots; ++s) {
        Connection c;
        c.mac = {0x02,
                 0x4B,
                 static_cast<std::uint8_t>(module),
                 static_cast<std::uint8_t>(s >> 8),
                 static_cast<std::uint8_t>(s),
                 0x01};
        c.lastConnect = 1796000000u + s * 60;
        for (std::uint32_t p = 0; p < processes && p < 255; ++p) {
            c.pids.push_back(10000 + module * 100000 + s * 16 + p);
        }
        m->slots[s] = std::move(c);
    }
}

// "late MS" or "split N MS".
bool ParsePlan(const std::string& text, ReplyPlan* plan) {
    char word[8] = {};
    unsigned a = 0;
    unsigned b = 0;
    char end;
    const int got = std::sscanf(text.c_str(), "%7s %u %u %c", word, &a, &b, &end);
    if (got == 2 && std::string(word) == "late") {
        *plan = {ReplyPlan::kLate, a, 0};
        return true;
    }
    if (got == 3 && std::string(word) == "split") {
        *plan = {ReplyPlan::kSplit, b, a};
        return true;
    }
    return false;
}

}  // namespace

ReplyPlan Scenario::PlanFor(std::uint32_t command) const {
    for (const auto& [planned, plan] : replies) {
        if (planned == command) {
            return plan;
        }
    }
    return {};
}

std::optional<Scenario> ParseScenario(const std::string& text, std::string* error) {
    const Reader ini(text);
    Scenario sc;
    const auto ids = ini.Text("Service", "VendorIDs");
    if (!ids || ids->empty()) {
        *error = "[Service] VendorIDs is missing";
        return std::nullopt;
    }
    sc.vendorIds = Split(*ids, ',');
    sc.findValue = ini.Number("Service", "FindValue", sc.findValue);
    sc.keyHandle = ini.Number("Service", "KeyHandle", static_cast<int>(sc.keyHandle));
    sc.adminUser = ini.Text("Service", "AdminUser").value_or("");
    sc.adminPassword = ini.Text("Service", "AdminPassword").value_or("");
    sc.keepAliveStatus = ini.Number("Service", "KeepAliveStatus", 0);
    sc.refuseKeepAliveFrom = ini.Number("Service", "RefuseKeepAliveFrom", 0);
    for (const NamedCommand& c : kPlannedCommands) {
        const auto text = ini.Text("Replies", c.name);
        if (!text) {
            continue;
        }
        ReplyPlan plan;
        if (!ParsePlan(*text, &plan)) {
            *error = std::string("[Replies] ") + c.name + ": expected 'late MS' or 'split N MS'";
            return std::nullopt;
        }
        sc.replies.emplace_back(c.command, plan);
    }
    if (const auto copies = ini.Text("Replies", "UdpCopies")) {
        unsigned n = 0;
        unsigned gap = 0;
        char end;
        if (std::sscanf(copies->c_str(), "%u %u %c", &n, &gap, &end) != 2 || n == 0) {
            *error = "[Replies] UdpCopies: expected 'N MS' with N at least 1";
            return std::nullopt;
        }
        sc.udpCopies = n;
        sc.udpCopyGapMs = gap;
    }
    for (unsigned n = 0; n < kModules; ++n) {
        const std::string section = "Module" + std::to_string(n);
        if (!ini.Text(section, "MaxConnections")) {
            continue;
        }
        Module& m = sc.modules[n];
        m.present = true;
        m.shared = ini.Number(section, "Shared", 0) != 0;
        m.max = ini.Number(section, "MaxConnections", 0);
        if (ini.Text(section, "CurrentConnections")) {
            m.current = ini.Number(section, "CurrentConnections", 0);
        }
        FillModule(n, ini.Number(section, "FillSlots", 0), ini.Number(section, "FillProcesses", 1),
                   &m);
        for (unsigned s = 0; s < kSlots; ++s) {
            const std::string key = "Slot" + std::to_string(s);
            const auto line = ini.Text(section, key.c_str());
            if (!line) {
                continue;
            }
            Connection c;
            if (!ParseSlot(*line, &c)) {
                *error = "[" + section + "] " + key +
                         ": expected 'adapter address, time, use state, process ids'";
                return std::nullopt;
            }
            m.slots[s] = std::move(c);
        }
    }
    return sc;
}

std::optional<Scenario> LoadScenario(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    return ParseScenario(text.str(), error);
}

}  // namespace keyservice
