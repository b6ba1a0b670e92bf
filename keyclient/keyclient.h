#pragma once
// The key-service client library: find and open a key on the key service,
// query its modules and connections, and force a connection off.
//
// Every operation returns an unsigned 32-bit status: 0 for success, one of
// the library's own KS_ERR_* values, or the key service's status passed
// through unchanged. No operation throws. All operations may be called from
// any thread. Queries run beside each other, up to MaxQueriesInFlight() at
// once; every other request runs alone, in the order requests came.
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>

#include "keyclient/service_target.h"

namespace keyclient {

inline constexpr std::uint32_t KS_OK = 0;
// An argument is out of range or a required pointer is null; nothing was sent.
inline constexpr std::uint32_t KS_ERR_PARAM = 0xF0000002;
// No usable reply: no protocol enabled, host not resolved, transport failure,
// or a reply that is not a packet of this protocol.
inline constexpr std::uint32_t KS_ERR_EXCHANGE = 0xF00000FF;
// The adapter address could not be read (keep-alive).
inline constexpr std::uint32_t KS_ERR_ADAPTER = 0xF000001E;
// The keep-alive worker could not be started (OpenKeyService).
inline constexpr std::uint32_t KS_ERR_THREAD = 0xF000001F;

// Statuses of the key service that the system gives a fixed meaning.
inline constexpr std::uint32_t KS_DELETED = 0xF000001C;            // DeleteConnection done
inline constexpr std::uint32_t KS_BAD_LOGIN = 0xF0000023;          // wrong user name or password
inline constexpr std::uint32_t KS_KEEPALIVE_REFUSED = 0xF0000025;  // keep-alive worker stops

// Limits of the management requests.
inline constexpr unsigned kModuleCount = 64;         // modules 0..63
inline constexpr unsigned kSlotCount = 512;          // connection slots 0..511
inline constexpr unsigned kProcessIndexCount = 255;  // process indexes 0..254
// The most data bytes a query reply can carry; the caller's buffer must hold this many.
inline constexpr std::size_t kMaxReplyData = 480;
// Width of the administrator's user name and password fields of DeleteConnection.
inline constexpr std::size_t kCredentialFieldSize = 100;

// Makes the library read this configuration file, instead of searching the
// configuration folders for clicfg6.ini and "clicfg.ini", from the next load on
// (the loads happen in FindKeyService). A relative path is taken relative to
// the current directory. An empty path restores the default search.
void UseConfigFile(const std::string& path);

// One-time initialisation: loads the configuration (default search) and keys
// the transport. FindKeyService runs it; later calls do nothing.
void InitKeyClient();

// Loads the configuration and, when searching is on, asks the key service
// whether it serves the key of `vendorId` (its first 8 bytes are sent).
// `*value` receives the service's answer value. Must be the first call.
// The host is looked up once, for at most 5 seconds. When the find
// succeeds, every later request goes to the service that answered it (the
// one whose reply was kept, when a broadcast asked them all), never to a
// broadcast address; a find that fails leaves them going where they went.
// LastFindReport() says what was tried. Once `stop` is asked to stop, the
// find ends at once, failed.
std::uint32_t FindKeyService(const char* vendorId, std::uint32_t* value, std::stop_token stop = {});

// Opens the key; `*handle` receives the service's 4 handle bytes whatever
// the status of the reply. The first successful open starts the keep-alive
// worker, which reports every 90 seconds until the service refuses it.
std::uint32_t OpenKeyService(std::uint32_t* handle, std::uint32_t openMode,
                             std::stop_token stop = {});

// Data queries. `out` must hold kMaxReplyData bytes; after a reply `*outLen`
// holds the reply's data length word and `out` its data bytes (the reply is
// read whole, so all of them up to 480). A failed exchange leaves both
// untouched. Once `stop` is asked to stop, the query ends at once with
// KS_ERR_EXCHANGE, also while it waits for another thread's request or for
// the service. records.h reads the data.
//
// Every request waits for its turn behind the requests of other threads in
// the order they came, and no longer than it would wait for its own reply
// (TimeOut + 10 seconds); then it fails with KS_ERR_EXCHANGE, nothing sent.
// Over UDP, a query that got no answer within TimeOut is sent once more.
std::uint32_t QueryModule(std::uint32_t handle, std::uint8_t module, std::uint8_t* out,
                          std::uint32_t* outLen, std::stop_token stop = {});
std::uint32_t QueryConnection(std::uint32_t handle, std::uint8_t module, std::uint8_t* out,
                              std::uint32_t* outLen, std::uint32_t slot, std::stop_token stop = {});
std::uint32_t QueryConnectionProcess(std::uint32_t handle, std::uint8_t module, std::uint8_t* out,
                                     std::uint32_t* outLen, std::uint32_t slot, std::uint32_t index,
                                     std::stop_token stop = {});

// How many queries may be in flight at once: [Common] MaxInFlight of the
// configuration the last find (or the initialisation) read, 1..64, by
// default 16; 1 sends them strictly one after another.
std::uint32_t MaxQueriesInFlight();

// Forces a connection (pid 0) or one process of it off the key, in the name
// of the administrator. `mac` is 6 bytes or null (sent as zeros); `user` and
// `password` are NUL-terminated, or exactly kCredentialFieldSize bytes when
// they fill the field; longer texts are cut. KS_DELETED means done.
std::uint32_t DeleteConnection(std::uint32_t handle, std::uint8_t module, const std::uint8_t* mac,
                               std::uint32_t pid, const char* user, const char* password,
                               std::stop_token stop = {});

// One keep-alive report for `handle`, as the worker sends it.
std::uint32_t SendKeepAlive(std::uint32_t handle, std::uint8_t module);

// What the last FindKeyService tried (host, port and transports, as its
// configuration says) and why it got no usable answer, if it did not.
FindReport LastFindReport();

}  // namespace keyclient
