// kestrinctl: the console's find, open and walk from the command line, and
// its force-disconnect.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keyclient/keyclient.h"
#include "manager/core/admin_credentials.h"
#include "manager/core/disconnect_target.h"
#include "manager/core/find_failure.h"
#include "manager/core/library_key_service.h"
#include "manager/core/module_table.h"
#include "manager/core/tree_output.h"
#include "manager/core/walk.h"

namespace {

enum Exit {
    kOk = 0,
    kFindFailed = 1,
    kOpenFailed = 2,
    kUsage = 3,
    kBadLogin = 4,
    kOtherStatus = 5
};

constexpr char kHelp[] = R"(Usage:
  kestrinctl [--config FILE] tree VENDORID [--json]
  kestrinctl [--config FILE] disconnect VENDORID --module N --mac XX-XX-XX-XX-XX-XX
             [--pid N] --user NAME
  kestrinctl --help

Finds the key service that serves VENDORID and opens the key (mode 1), as the
KestrinManager console does when its connect button is pressed.

  tree        walks the key once and prints the console's tree: one node per
              line, two spaces of indent per level, texts exactly as the
              console shows them (UTF-8). --json prints the same tree as JSON
              objects {"text": ..., "children": [...]}.
  disconnect  forces a client connection (no --pid, or --pid 0) or one process
              of it off the key. The administrator's password is read as one
              line from standard input, never from the command line; user name
              and password are at most 100 bytes in code page 936.

  --config FILE  the client configuration to use instead of clicfg.ini
                 (or clicfg6.ini) beside kestrinctl.

Exit status: 0 done; 1 finding the key failed ("查找锁失败", followed by the
reason: no key service answered at the host, port and transport tried, or the
service's status in hexadecimal); 2 opening the key failed ("打开锁失败");
3 usage error or a configuration file that cannot be read; 4 wrong user name or password
("用户名或密码不正确"); 5 the key service answered another status (printed in
hexadecimal).
)";

int Usage(const std::string& problem) {
    std::cerr << "kestrinctl: " << problem << "\nTry 'kestrinctl --help'.\n";
    return kUsage;
}

std::optional<std::uint32_t> ParseNumber(const std::string& text, std::uint32_t max) {
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > max)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

struct Options {
    std::string config;
    std::string command;
    std::string vendorId;
    bool json = false;
    std::optional<std::uint32_t> module;
    std::optional<std::array<std::uint8_t, 6>> mac;
    std::uint32_t pid = 0;
    std::optional<std::string> user;
};

// Returns an exit status when the program is to end at once.
std::optional<int> ParseOptions(const std::vector<std::string>& args, Options& o) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << kHelp;
            return kOk;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--config" || a == "--module" || a == "--mac" || a == "--pid" ||
                   a == "--user") {
            const auto v = value();
            if (!v)
                return Usage(a + " needs a value");
            if (a == "--config") {
                o.config = *v;
            } else if (a == "--module") {
                if (!(o.module = ParseNumber(*v, manager::kModuleCount - 1))) {
                    return Usage("--module takes a number from 0 to 63");
                }
            } else if (a == "--mac") {
                if (!(o.mac = manager::ParseAdapterAddress(*v))) {
                    return Usage("--mac takes an address such as 00-1a-2b-3c-4d-5e");
                }
            } else if (a == "--pid") {
                const auto pid = ParseNumber(*v, 0xFFFFFFFFu);
                if (!pid)
                    return Usage("--pid takes a process id from 0 to 4294967295");
                o.pid = *pid;
            } else {
                o.user = *v;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2)
        return Usage("expected a command and a VendorID");
    o.command = positional[0];
    o.vendorId = positional[1];
    if (o.command == "tree") {
        if (o.module || o.mac || o.user || o.pid)
            return Usage("tree takes only --json");
    } else if (o.command == "disconnect") {
        if (o.json)
            return Usage("disconnect does not take --json");
        if (!o.module || !o.mac || !o.user)
            return Usage("disconnect needs --module, --mac and --user");
    } else {
        return Usage("unknown command " + o.command);
    }
    return std::nullopt;
}

// A file named with --config must be there: silently using the defaults
// would send requests somewhere the user did not ask for.
std::optional<std::string> UnreadableFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    struct stat st {};
    const bool directory = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    ::close(fd);
    if (directory)
        return std::strerror(EISDIR);
    return std::nullopt;
}

// Find and open, as the console's connect button does.
std::optional<int> Connect(manager::KeyService& service, const std::string& vendorId,
                           std::uint32_t& handle) {
    if (const std::uint32_t status = service.Find(vendorId); status != 0) {
        std::cerr << "查找锁失败\n" << manager::FindFailureReason(status, service.Target()) << "\n";
        return kFindFailed;
    }
    if (service.Open(&handle, 1) != 0) {
        std::cerr << "打开锁失败\n";
        return kOpenFailed;
    }
    return std::nullopt;
}

int Tree(manager::KeyService& service, const Options& o) {
    std::uint32_t handle = 0;
    if (auto failed = Connect(service, o.vendorId, handle))
        return *failed;
    auto table = std::make_unique<manager::ModuleTable>();
    manager::TreeCollector tree;
    manager::Walk(service, handle, *table, tree, {});
    std::cout << (o.json ? manager::TreeToJson(tree.Root()) : manager::TreeToText(tree.Root()));
    return kOk;
}

int Disconnect(manager::KeyService& service, const Options& o) {
    manager::KeepSecretsInProcess();
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    manager::AdminCredentials credentials;
    const manager::LoginCheck check = manager::StoreLogin(credentials, *o.user, password);
    std::fill(password.begin(), password.end(), '\0');
    if (check == manager::LoginCheck::kEmpty) {
        return Usage("user name and password (one line on standard input) must not be empty");
    }
    if (check == manager::LoginCheck::kTooLong) {
        return Usage("user name and password may be at most 100 bytes in code page 936");
    }

    std::uint32_t handle = 0;
    if (auto failed = Connect(service, o.vendorId, handle))
        return *failed;
    manager::DisconnectTarget target;
    target.module = static_cast<std::uint8_t>(*o.module);
    target.adapterAddress = *o.mac;
    target.processId = o.pid;
    const keyclient::DeleteOutcome outcome = service.DeleteConnection(handle, target, credentials);
    if (outcome.Deleted()) {
        std::cout << "删除成功\n";
        return kOk;
    }
    if (outcome.BadLogin()) {
        std::cerr << "用户名或密码不正确\n";
        return kBadLogin;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", outcome.status);
    std::cerr << "status " << hex << "\n";
    return kOtherStatus;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (auto done = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options)) {
        return *done;
    }
    if (!options.config.empty()) {
        if (const auto why = UnreadableFile(options.config)) {
            std::cerr << "kestrinctl: cannot read the configuration file " << options.config << ": "
                      << *why << "\n";
            return kUsage;
        }
        keyclient::UseConfigFile(options.config);
    }
    manager::LibraryKeyService service;
    std::cout.flush();
    const int status =
        options.command == "tree" ? Tree(service, options) : Disconnect(service, options);
    std::cout.flush();
    // The library's keep-alive worker ends with the process.
    std::_Exit(status);
}
