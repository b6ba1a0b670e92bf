/*
 * Gives each session test a temporary configuration folder and a Session built from it. The
 * adapter address is fixed to kTestMac. The keep-alive interval, host resolver and look-up limit
 * come from fields a test may change before calling Configure or MakeClient. ServeKeyWith and
 * ServeKey answer every command as a working key service, so a test overrides only the command it
 * probes.
 */
#pragma once
// A private Session over a configuration in a temporary directory.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "keyclient/keyclient.h"
#include "keyclient/session.h"
#include "keyclient/tests/fake_service.h"

namespace keyclient::test {

inline constexpr platform::HardwareAddress kTestMac = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
// Its little-endian bytes, 01 00 53 4B, are what the wire tests expect as the handle field.
inline constexpr std::uint32_t kTestHandle = 0x4B530001;

// Answers every command as a service that serves the key would.
inline Answer ServeKeyWith(const Received& r, std::uint32_t keepAliveStatus, std::uint32_t handle) {
    // The module reply's 9 bytes read as open mode 1, 3 current connections and a maximum of 16.
    // Commands not listed get 15 bytes of 0x5A.
    switch (r.command) {
        case CMD_FIND:
            return {ValueReply(0, 0x00000001)};
        case CMD_OPEN:
            return {ValueReply(0, handle)};
        case CMD_QUERY_MODULE:
            return {DataReply(0, {1, 3, 0, 0, 0, 16, 0, 0, 0})};
        case CMD_KEEP_ALIVE:
            return {ReplyPacket(keepAliveStatus)};
        case CMD_DELETE_CONNECTION:
            return {ReplyPacket(KS_DELETED)};
        default:
            return {DataReply(0, Bytes(15, 0x5A))};
    }
}

inline Answer ServeKey(const Received& r) {
    return ServeKeyWith(r, 0, kTestHandle);
}

class SessionTest : public ::testing::Test {
protected:
    void Configure(const std::string& config) {
        dir_.Write("clicfg.ini", config);
        MakeClient();
    }
    // Replaces any earlier client, so fields changed after a Configure take effect only at the
    // next MakeClient.
    void MakeClient() {
        SessionSetup setup;
        setup.configFolders = {dir_.Path()};
        setup.keepAliveInterval = keepAliveInterval_;
        setup.adapterAddress = [](platform::HardwareAddress* a, std::string*) {
            *a = kTestMac;
            return true;
        };
        setup.resolveHost = resolveHost_;
        setup.hostLookupLimit = hostLookupLimit_;
        client_ = std::make_unique<Session>(std::move(setup));
    }
    std::uint32_t Find(const char* vendorId = "00000000") {
        std::uint32_t value = 0;
        return client_->FindKeyService(vendorId, &value);
    }

    TempDir dir_;
    // One hour, so in most tests only the first keep-alive report can go out.
    std::chrono::milliseconds keepAliveInterval_{std::chrono::hours(1)};
    platform::HostResolver resolveHost_ = platform::ResolveIpv4;
    std::chrono::milliseconds hostLookupLimit_ = platform::kHostLookupLimit;
    std::unique_ptr<Session> client_;
};

}  // namespace keyclient::test
