#include "keyclient/client_option.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/config_folders.h"
#include "platform/ini_profile.h"
#include "platform/regular_file.h"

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
    // Read once: a file that is not a regular one, or is too large, reads as
    // missing and gives every default.
    const std::string text =
        platform::ReadRegularFile(path, platform::kMaxConfigFileBytes).value_or(std::string());
    TimeOut = platform::ProfileIntFromText("Common", "TimeOut", 2, text);
    SearchFlag = platform::ProfileIntFromText("Common", "SearchFlag", 1, text);
    MaxInFlight = platform::ProfileIntFromText("Common", "MaxInFlight",
                                               static_cast<int>(kDefaultMaxInFlight), text);
    platform::ProfileStringFromText("Common", "TransportKey", kDefaultTransportKey, TransportKey,
                                    sizeof TransportKey, text);
    bUsedTCP = platform::ProfileIntFromText("TCPUDP", "bUsedTCP", 1, text);
    bUsedUDP = platform::ProfileIntFromText("TCPUDP", "bUsedUDP", 0, text);
    TcpPort =
        platform::ProfileIntFromText("TCPUDP", "TcpPort", static_cast<int>(kDefaultPort), text);
    UdpPort =
        platform::ProfileIntFromText("TCPUDP", "UdpPort", static_cast<int>(kDefaultPort), text);
    platform::ProfileStringFromText("TCPUDP", "SearchList", "127.0.0.1", SearchList,
                                    sizeof SearchList, text);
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
    // Every wait is bounded: a larger value, or a negative one (read in 32
    // bits), is the limit.
    TimeOut = std::min(config.TimeOut, kMaxTimeOut);
    bUsedTCP = config.bUsedTCP;
    bUsedUDP = config.bUsedUDP;
    SearchFlag = config.SearchFlag;
    // Read in 32 bits, a negative value is huge: the limit, as for TimeOut.
    MaxInFlight = std::clamp(config.MaxInFlight, 1u, kMaxInFlight);
    CopyField(SearchList, config.SearchList);
    CopyField(TransportKey, config.TransportKey);
}

}  // namespace keyclient
