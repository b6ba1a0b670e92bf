#pragma once
// The client configuration file ("clicfg.ini" or clicfg6.ini beside the
// program when it is not installed among the system's, else in the user's or
// the system's configuration folder) and the
// option record that the rest of the library reads.
#include <cstdint>
#include <string>
#include <vector>

namespace keyclient {

inline constexpr std::uint32_t kDefaultPort = 3152;
inline constexpr char kDefaultTransportKey[] = "QBWillowIXCrownfez";
// The longest transport time-out, in seconds, that a file can set.
inline constexpr std::uint32_t kMaxTimeOut = 60;
// How many queries may be in flight at once: [Common] MaxInFlight, 1 for
// one after another, at most kMaxInFlight.
inline constexpr std::uint32_t kDefaultMaxInFlight = 16;
inline constexpr std::uint32_t kMaxInFlight = 64;

class CNetConfigFile {
public:
    // `folders` (at least one) are where bare file names are looked for,
    // the executable's directory first.
    explicit CNetConfigFile(std::vector<std::string> folders);
    virtual ~CNetConfigFile() = default;

    // Resolves `path` into `path` (a bare name, with or without "./", names
    // the file in the configuration folder), then reads Common and TCPUDP.
    void Load(const char* path);

    std::uint32_t TcpPort = 0;
    std::uint32_t UdpPort = 0;
    char SearchList[256] = {};
    std::uint32_t bUsedTCP = 0;
    std::uint32_t bUsedUDP = 0;
    std::uint32_t TimeOut = 0;
    std::uint32_t SearchFlag = 0;
    std::uint32_t MaxInFlight = 0;
    // Common/TransportKey: the transport cipher's key, a setting rather than
    // a built-in so that a site can change it on both sides.
    char TransportKey[256] = {};
    char path[4096] = {};

    // The first of the folders that holds clicfg6.ini or "clicfg.ini", else
    // the executable's directory. Looked up at every call: the files may
    // come and go while the program runs.
    std::string Folder() const;

private:
    std::vector<std::string> folders_;
};

class CClientOption {
public:
    explicit CClientOption(std::vector<std::string> folders);
    virtual ~CClientOption() = default;

    // Chooses the file (null: clicfg6.ini in the configuration folder if it
    // exists, else "clicfg.ini" there), reads it and copies every value; what
    // cannot be read takes the file defaults. Never fails. TimeOut is at
    // most kMaxTimeOut, MaxInFlight within 1..kMaxInFlight.
    void Load(const char* path);

    std::uint32_t TcpPort = kDefaultPort;
    std::uint32_t UdpPort = kDefaultPort;
    std::uint32_t TimeOut = 2;
    std::uint32_t bUsedTCP = 1;
    std::uint32_t bUsedUDP = 1;
    std::uint32_t SearchFlag = 0;
    std::uint32_t MaxInFlight = kDefaultMaxInFlight;
    char SearchList[1024] = {};
    char TransportKey[256] = {};
    CNetConfigFile config;
};

}  // namespace keyclient
