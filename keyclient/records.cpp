/*
 * Turns the data bytes of query replies into records. A short reply is first padded with zeros to
 * the record's size, so each field reads from a fixed offset.
 */
#include "keyclient/records.h"

#include <algorithm>
#include <array>

#include "keyclient/keyclient.h"
#include "keyclient/packet.h"

namespace keyclient {
namespace {

// The record's bytes, zero where the reply ended early.
template <std::size_t N>
std::array<std::uint8_t, N> Padded(std::span<const std::uint8_t> data) {
    // Zero-initialised: if only 5 bytes came for a module record, bytes 5 to 8 stay 0, so
    // maxConnections reads as 0.
    std::array<std::uint8_t, N> bytes{};
    std::copy_n(data.begin(), std::min(N, data.size()), bytes.begin());
    return bytes;
}

}  // namespace

ModuleRecord DecodeModuleData(std::span<const std::uint8_t> data) {
    const auto d = Padded<9>(data);
    // Byte 0 holds the open mode, bytes 1 to 4 the current count, and bytes 5 to 8 the maximum.
    return {d[0], GetLe32(&d[1]), GetLe32(&d[5])};
}

ConnectionRecord DecodeConnectionData(std::span<const std::uint8_t> data) {
    const auto d = Padded<15>(data);
    ConnectionRecord c;
    // The address comes from the first bytes, the time from byte 6, the process count from byte
    // 10, and the use state from byte 14.
    std::copy_n(d.begin(), c.adapterAddress.size(), c.adapterAddress.begin());
    c.lastConnectTime = GetLe32(&d[6]);
    c.processCount = GetLe32(&d[10]);
    c.useState = d[14];
    return c;
}

std::uint32_t DecodeProcessData(std::span<const std::uint8_t> data) {
    return GetLe32(Padded<4>(data).data());
}

bool DeleteOutcome::Deleted() const {
    return status == KS_DELETED;
}

bool DeleteOutcome::BadLogin() const {
    return status == KS_BAD_LOGIN;
}

}  // namespace keyclient
