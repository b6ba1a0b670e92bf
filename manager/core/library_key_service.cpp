/*
 * Adapts the key-service client library to KeyService. Each call forwards to the matching library
 * function with the caller's stop token. The three queries each hand the library a fresh zeroed
 * buffer, decode the record from it whatever the status, and report the status to the optional
 * observer. Find converts the VendorID to code page 936 first, and LastFind and MaxInFlight relay
 * the library's own answers.
 */
#include "manager/core/library_key_service.h"

#include <array>

#include "keyclient/keyclient.h"
#include "platform/codepage.h"

namespace manager {
namespace {

// Breaks the build if the manager's credential field size and the library's ever differ, since
// DeleteConnection passes the raw field pointers straight through.
static_assert(kCredentialBytes == keyclient::kCredentialFieldSize);

// A query's data buffer, cleared: what a failed query or a reply with less
// data leaves out reads as zeros.
using ReplyData = std::array<std::uint8_t, keyclient::kMaxReplyData>;

}  // namespace

void LibraryKeyService::Observe(QueryKind kind, std::uint32_t status,
                                const std::stop_token& stop) const {
    // A query cut short because the walk no longer needs it is no exchange
    // that went unanswered.
    if (observer_ && !stop.stop_requested())
        observer_(kind, status);
}

std::uint32_t LibraryKeyService::Find(const std::string& vendorId, std::stop_token stop) {
    // The key service reads the VendorID in code page 936.
    const std::string wire = platform::Utf8ToCp936(vendorId).value_or(vendorId);
    // The library's second output is not needed; only the status is returned.
    std::uint32_t unused = 0;
    return keyclient::FindKeyService(wire.c_str(), &unused, std::move(stop));
}

std::uint32_t LibraryKeyService::Open(std::uint32_t* handle, std::uint32_t openMode,
                                      std::stop_token stop) {
    return keyclient::OpenKeyService(handle, openMode, std::move(stop));
}

// Relays the library's record of its most recent find; nothing in this class keeps its own copy.
keyclient::FindReport LibraryKeyService::LastFind() {
    return keyclient::LastFindReport();
}

unsigned LibraryKeyService::MaxInFlight() {
    return keyclient::MaxQueriesInFlight();
}

Reply<keyclient::ModuleRecord> LibraryKeyService::QueryModule(std::uint32_t handle,
                                                              std::uint8_t module,
                                                              std::stop_token stop) {
    // The decode below reads the whole buffer, not just the length the library reports, so
    // anything the reply did not write reads from this clearing as zeros.
    ReplyData data{};
    // Filled in by the library but never consulted.
    std::uint32_t length = 0;
    const std::uint32_t status = keyclient::QueryModule(handle, module, data.data(), &length, stop);
    // Reported after the call returns, on the calling thread; a status that arrives once stop has
    // been requested is dropped, even if the exchange completed.
    Observe(QueryKind::kModule, status, stop);
    return {status, keyclient::DecodeModuleData(data)};
}

Reply<keyclient::ConnectionRecord> LibraryKeyService::QueryConnection(std::uint32_t handle,
                                                                      std::uint8_t module,
                                                                      std::uint32_t slot,
                                                                      std::stop_token stop) {
    ReplyData data{};
    std::uint32_t length = 0;
    const std::uint32_t status =
        keyclient::QueryConnection(handle, module, data.data(), &length, slot, stop);
    Observe(QueryKind::kConnection, status, stop);
    return {status, keyclient::DecodeConnectionData(data)};
}

Reply<std::uint32_t> LibraryKeyService::QueryProcessId(std::uint32_t handle, std::uint8_t module,
                                                       std::uint32_t slot, std::uint32_t index,
                                                       std::stop_token stop) {
    ReplyData data{};
    std::uint32_t length = 0;
    const std::uint32_t status =
        keyclient::QueryConnectionProcess(handle, module, data.data(), &length, slot, index, stop);
    Observe(QueryKind::kProcess, status, stop);
    return {status, keyclient::DecodeProcessData(data)};
}

keyclient::DeleteOutcome LibraryKeyService::DeleteConnection(std::uint32_t handle,
                                                             const DisconnectTarget& target,
                                                             const AdminCredentials& credentials,
                                                             std::stop_token stop) {
    // The fields may fill all 100 bytes without a terminator; the library
    // reads at most that many.
    return {keyclient::DeleteConnection(handle, target.module, target.adapterAddress.data(),
                                        target.processId, credentials.userName.data(),
                                        credentials.password.data(), std::move(stop))};
}

}  // namespace manager
