#include "keyclient/client_option.h"

#include <cstring>
#include <string_view>

#include "platform/config_folders.h"
#include "platform/ini_profile.h"

namespace keyclient {

namespace {

// Copies `text` into a fixed field, cut to fit and NUL-terminated.
template <std::size_t N>
void CopyField(char (&field)[N], std::string_view text) {
    const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

constexpr char kFirstFile[] = "clicfg6.ini";
constexpr char kFile[] = "clicfg.ini";

}  // namespace

CNetConfigFile::CNetConfigFile(std::vector<std::string> folders) : folders_(std::move(folders)) {}

std::string CNetConfigFile::Folder() const {
    // One folder gives both files, so that clicfg6.ini is preferred only
    // over the "clicfg.ini" beside it.
    return platform::ChooseConfigFolder(folders_, {kFirstFile, kFile});
}

void CNetConfigFile::Load(const char* file) {
    std::string_view given = file != nullptr ? file : "";
    std::string_view looked = given.starts_with("./") ? given.substr(2) : given;
    // A bare name is the program's file, never one in the current directory.
    if (looked.find('/') == std::string_view::npos) {
        CopyField(path, Folder() + "/" + std::string(looked));
    } else {
        CopyField(path, given);
    }
    const std::string p = path;
    TimeOut = platform::ProfileInt("Common", "TimeOut", 2, p);
    SearchFlag = platform::ProfileInt("Common", "SearchFlag", 1, p);
    platform::ProfileString("Common", "TransportKey", kDefaultTransportKey, TransportKey,
                            sizeof TransportKey, p);
    bUsedTCP = platform::ProfileInt("TCPUDP", "bUsedTCP", 1, p);
    bUsedUDP = platform::ProfileInt("TCPUDP", "bUsedUDP", 0, p);
    TcpPort = platform::ProfileInt("TCPUDP", "TcpPort", static_cast<int>(kDefaultPort), p);
    UdpPort = platform::ProfileInt("TCPUDP", "UdpPort", static_cast<int>(kDefaultPort), p);
    platform::ProfileString("TCPUDP", "SearchList", "127.0.0.1", SearchList, sizeof SearchList, p);
}

CClientOption::CClientOption(std::vector<std::string> folders) : config(std::move(folders)) {}

void CClientOption::Load(const char* file) {
    std::string chosen;
    if (file != nullptr) {
        chosen = std::strchr(file, '/') == nullptr ? std::string("./") + file : file;
    } else {
        // clicfg6.ini in the folder wins; the library is linked into the
        // program, so the module's directory is the executable's.
        const std::string six = config.Folder() + "/" + kFirstFile;
        chosen = platform::FileExists(six) ? six : std::string("./") + kFile;
    }
    config.Load(chosen.c_str());
    TcpPort = config.TcpPort;
    UdpPort = config.UdpPort;
    TimeOut = config.TimeOut;
    bUsedTCP = config.bUsedTCP;
    bUsedUDP = config.bUsedUDP;
    SearchFlag = config.SearchFlag;
    CopyField(SearchList, config.SearchList);
    CopyField(TransportKey, config.TransportKey);
}

}  // namespace keyclient
