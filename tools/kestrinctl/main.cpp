// kestrinctl: the console's find, open and walk from the command line, its
// list of client connections, and its force-disconnect.
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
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
#include "manager/core/node_text.h"
#include "manager/core/session_output.h"
#include "manager/core/tree_output.h"
#include "manager/core/walk.h"
#include "platform/regular_file.h"
#include "resources/manager/string_table.h"
#include "resources/manager/translations.h"
#include "tools/kestrinctl/password_entry.h"

namespace {

// The process's exit statuses. kUsage also covers an unreadable config file.
enum Exit {
    kOk = 0,
    kFindFailed = 1,
    kOpenFailed = 2,
    kUsage = 3,
    kBadLogin = 4,
    kOtherStatus = 5,
    kWalkFailed = 6
};

using manager::FormatString;
using manager::StringId;
using manager::Tr;

// Writes to stderr and gives kUsage, so callers can return the result directly.
int Usage(const std::string& problem) {
    std::cerr << "kestrinctl: " << problem << "\n" << Tr(StringId::kCtlTryHelp) << "\n";
    return kUsage;
}

// Only plain decimal digits are accepted: no sign, no spaces, no empty text. At most 10 digits go
// into a 64-bit value, which cannot overflow, and the result is then checked against max. For
// example, "07" gives 7, while "4294967296" parses but exceeds any 32-bit max.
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

// The parsed command line. module, mac and user are required only by disconnect; pid 0 means --pid
// was not given.
struct Options {
    std::string config;
    std::string command;
    std::string vendorId;
    bool json = false;
    bool csv = false;
    std::optional<std::uint32_t> module;
    std::optional<std::array<std::uint8_t, 6>> mac;
    std::uint32_t pid = 0;
    std::optional<std::string> user;
};

// Returns an exit status when the program is to end at once.
std::optional<int> ParseOptions(const std::vector<std::string>& args, Options& o) {
    // Exactly two non-option words are required: the command, then the VendorID.
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value by advancing i; at the end of the list it
        // gives nothing.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            // Help ends parsing where it appears, with kOk; an error in an earlier argument has
            // already returned.
            std::cout << FormatString(StringId::kCtlHelp, Tr(StringId::kFindFailed).c_str(),
                                      Tr(StringId::kOpenFailed).c_str(),
                                      Tr(StringId::kBadLogin).c_str(),
                                      Tr(StringId::kWalkFailed).c_str());
            return kOk;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--csv") {
            o.csv = true;
        } else if (a == "--config" || a == "--module" || a == "--mac" || a == "--pid" ||
                   a == "--user") {
            const auto v = value();
            if (!v)
                return Usage(FormatString(StringId::kCtlNeedsValue, a.c_str()));
            if (a == "--config") {
                o.config = *v;
            } else if (a == "--module") {
                // Module numbers run from 0 to kModuleCount - 1.
                if (!(o.module = ParseNumber(*v, manager::kModuleCount - 1))) {
                    return Usage(Tr(StringId::kCtlBadModule));
                }
            } else if (a == "--mac") {
                if (!(o.mac = manager::ParseAdapterAddress(*v))) {
                    return Usage(Tr(StringId::kCtlBadMac));
                }
            } else if (a == "--pid") {
                const auto pid = manager::ProcessIdFromText(*v);
                if (!pid)
                    return Usage(Tr(StringId::kCtlBadPid));
                o.pid = *pid;
            } else {
                o.user = *v;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage(FormatString(StringId::kCtlUnknownOption, a.c_str()));
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2)
        return Usage(Tr(StringId::kCtlExpectedCommand));
    o.command = positional[0];
    o.vendorId = positional[1];
    // pid counts as given only when nonzero.
    const bool disconnectOptions = o.module || o.mac || o.user || o.pid;
    // Each command refuses options it cannot use. tree takes no CSV. sessions takes JSON or CSV
    // but not both. disconnect takes neither and needs module, mac and user.
    if (o.command == "tree") {
        if (disconnectOptions || o.csv)
            return Usage(Tr(StringId::kCtlTreeOptions));
    } else if (o.command == "sessions") {
        if (disconnectOptions || (o.csv && o.json))
            return Usage(Tr(StringId::kCtlSessionsOptions));
    } else if (o.command == "disconnect") {
        if (o.json || o.csv)
            return Usage(Tr(StringId::kCtlDisconnectJson));
        if (!o.module || !o.mac || !o.user)
            return Usage(Tr(StringId::kCtlDisconnectOptions));
    } else {
        return Usage(FormatString(StringId::kCtlUnknownCommand, o.command.c_str()));
    }
    // An empty VendorID would only be refused by every key service.
    if (o.vendorId.empty())
        return Usage(Tr(StringId::kCtlEmptyVendorId));
    return std::nullopt;
}

// Find and open, as the console's connect button does.
std::optional<int> Connect(manager::KeyService& service, const std::string& vendorId,
                           std::uint32_t& handle) {
    // Any nonzero Find status gives kFindFailed; the reason is built from that status and the
    // service's last find record.
    if (const std::uint32_t status = service.Find(vendorId, {}); status != 0) {
        std::cerr << Tr(StringId::kFindFailed) << "\n"
                  << manager::FindFailureReason(status, service.LastFind()) << "\n";
        return kFindFailed;
    }
    // Any nonzero status from Open gives kOpenFailed.
    if (service.Open(&handle, 1, {}) != 0) {
        std::cerr << Tr(StringId::kOpenFailed) << "\n";
        return kOpenFailed;
    }
    return std::nullopt;
}

// Connects and walks the key once into `sink`. A walk that failed prints
// nothing of what it read: it is not the key.
std::optional<int> ConnectAndWalk(manager::KeyService& service, const Options& o,
                                  manager::WalkSink& sink) {
    std::uint32_t handle = 0;
    if (auto failed = Connect(service, o.vendorId, handle))
        return failed;
    auto table = std::make_unique<manager::ModuleTable>();
    const manager::WalkOutcome outcome = manager::Walk(service, handle, *table, sink, {});
    // An incomplete walk returns before the caller prints, so the sink's partial content is never
    // written out.
    if (outcome.kind != manager::WalkOutcome::kComplete) {
        std::cerr << Tr(StringId::kWalkFailed) << "\n"
                  << manager::WalkFailureReason(outcome) << "\n";
        return kWalkFailed;
    }
    return std::nullopt;
}

int Tree(manager::KeyService& service, const Options& o) {
    manager::TreeCollector tree;
    if (auto failed = ConnectAndWalk(service, o, tree))
        return *failed;
    // JSON when --json was given, otherwise the text tree.
    std::cout << (o.json ? manager::TreeToJson(tree.Root()) : manager::TreeToText(tree.Root()));
    return kOk;
}

int Sessions(manager::KeyService& service, const Options& o) {
    manager::SessionCollector sessions;
    if (auto failed = ConnectAndWalk(service, o, sessions))
        return *failed;
    const auto& rows = sessions.Rows();
    // The JSON branch would win only by its order; ParseOptions already refuses both together.
    std::cout << (o.json  ? manager::SessionsToJson(rows)
                  : o.csv ? manager::SessionsToCsv(rows)
                          : manager::SessionsToTable(rows));
    return kOk;
}

int Disconnect(manager::KeyService& service, const Options& o) {
    manager::KeepSecretsInProcess();
    std::string password;
    kestrinctl::ReadPassword(password);
    manager::AdminCredentials credentials;
    const manager::LoginCheck check = manager::StoreLogin(credentials, *o.user, password);
    // The local copy of the password is overwritten as soon as StoreLogin has taken it.
    std::fill(password.begin(), password.end(), '\0');
    // The login checks come before Connect, so an empty or too-long login gives kUsage without
    // finding or opening a key.
    if (check == manager::LoginCheck::kEmpty) {
        return Usage(Tr(StringId::kCtlEmptyLogin));
    }
    if (check == manager::LoginCheck::kTooLong) {
        return Usage(Tr(StringId::kCtlLoginTooLong));
    }

    std::uint32_t handle = 0;
    if (auto failed = Connect(service, o.vendorId, handle))
        return *failed;
    manager::DisconnectTarget target;
    target.module = static_cast<std::uint8_t>(*o.module);
    target.adapterAddress = *o.mac;
    // 0 when --pid was not given.
    target.processId = o.pid;
    const keyclient::DeleteOutcome outcome =
        service.DeleteConnection(handle, target, credentials, {});
    if (outcome.Deleted()) {
        std::cout << Tr(StringId::kDeleted) << "\n";
        return kOk;
    }
    if (outcome.BadLogin()) {
        std::cerr << Tr(StringId::kBadLogin) << "\n";
        return kBadLogin;
    }
    // Any other outcome prints its raw status and gives kOtherStatus.
    std::cerr << FormatString(StringId::kCtlOtherStatus, outcome.status) << "\n";
    return kOtherStatus;
}

}  // namespace

int main(int argc, char** argv) {
    // Messages in the user's language, through Qt's translators.
    QCoreApplication application(argc, argv);
    manager::InstallTranslations();
    Options options;
    // Arguments after the program name; a returned status (help or usage) ends the program at
    // once.
    if (auto done = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options)) {
        return *done;
    }
    // The config file is checked before the library is told to use it, so a bad path gives a
    // message and kUsage.
    if (!options.config.empty()) {
        if (const auto why = platform::UnreadableFileReason(options.config)) {
            std::cerr << "kestrinctl: "
                      << FormatString(StringId::kCtlUnreadableConfig, options.config.c_str(),
                                      why->c_str())
                      << "\n";
            return kUsage;
        }
        keyclient::UseConfigFile(options.config);
    }
    manager::LibraryKeyService service;
    std::cout.flush();
    // ParseOptions lets only three commands through, so anything that is not tree or sessions is
    // disconnect.
    const int status = options.command == "tree"       ? Tree(service, options)
                       : options.command == "sessions" ? Sessions(service, options)
                                                       : Disconnect(service, options);
    // std::_Exit runs no destructors and flushes no streams, so output must be flushed here first.
    std::cout.flush();
    // The library's keep-alive worker ends with the process.
    std::_Exit(status);
}
