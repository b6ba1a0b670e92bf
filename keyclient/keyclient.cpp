/*
 * Gives the library's free functions their bodies: each forwards its arguments unchanged to the
 * matching member of the object ProcessSession() returns and hands back that member's result.
 * MaxQueriesInFlight and LastFindReport map to MaxInFlight and LastFind. Every call fetches
 * ProcessSession() anew and keeps no state here, so calls from any thread act on whatever state
 * that object holds. Stop tokens are moved onward because each wrapper has no further use for its
 * own copy.
 */
#include "keyclient/keyclient.h"

#include "keyclient/session.h"

namespace keyclient {

void UseConfigFile(const std::string& path) {
    ProcessSession().UseConfigFile(path);
}

void InitKeyClient() {
    ProcessSession().InitKeyClient();
}

std::uint32_t FindKeyService(const char* vendorId, std::uint32_t* value, std::stop_token stop) {
    return ProcessSession().FindKeyService(vendorId, value, std::move(stop));
}

std::uint32_t OpenKeyService(std::uint32_t* handle, std::uint32_t openMode, std::stop_token stop) {
    return ProcessSession().OpenKeyService(handle, openMode, std::move(stop));
}

std::uint32_t QueryModule(std::uint32_t handle, std::uint8_t module, std::uint8_t* out,
                          std::uint32_t* outLen, std::stop_token stop) {
    return ProcessSession().QueryModule(handle, module, out, outLen, std::move(stop));
}

std::uint32_t QueryConnection(std::uint32_t handle, std::uint8_t module, std::uint8_t* out,
                              std::uint32_t* outLen, std::uint32_t slot, std::stop_token stop) {
    return ProcessSession().QueryConnection(handle, module, out, outLen, slot, std::move(stop));
}

std::uint32_t QueryConnectionProcess(std::uint32_t handle, std::uint8_t module, std::uint8_t* out,
                                     std::uint32_t* outLen, std::uint32_t slot, std::uint32_t index,
                                     std::stop_token stop) {
    return ProcessSession().QueryConnectionProcess(handle, module, out, outLen, slot, index,
                                                   std::move(stop));
}

std::uint32_t DeleteConnection(std::uint32_t handle, std::uint8_t module, const std::uint8_t* mac,
                               std::uint32_t pid, const char* user, const char* password,
                               std::stop_token stop) {
    return ProcessSession().DeleteConnection(handle, module, mac, pid, user, password,
                                             std::move(stop));
}

std::uint32_t MaxQueriesInFlight() {
    return ProcessSession().MaxInFlight();
}

// Unlike the other requests, this one takes no stop token, so a keep-alive started here cannot be
// cancelled through this entry point.
std::uint32_t SendKeepAlive(std::uint32_t handle, std::uint8_t module) {
    return ProcessSession().SendKeepAlive(handle, module);
}

FindReport LastFindReport() {
    return ProcessSession().LastFind();
}

}  // namespace keyclient
