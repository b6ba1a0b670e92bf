// The stand-in's own wire code against literal bytes of the protocol: the
// client's requests as they travel, and the replies the stand-in sends.
#include <gtest/gtest.h>

#include <string_view>

#include "peers/deviceserver/device_server.h"
#include "peers/deviceserver/hex_bytes.h"
#include "peers/deviceserver/keystream.h"
#include "peers/deviceserver/wire.h"

namespace deviceserver::test {
namespace {

// value() throws on digits HexBytes refuses; the spaced literals below pass only because HexBytes
// accepts the spaces.
Bytes FromHex(std::string_view digits) {
    return HexBytes(digits).value();
}

// No bounds check: callers assert the reply size first.
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t length) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

// One device, "TRV00001" by its answer-to-reset, that echoes with ECHO.
Scenario OneDevice() {
    // T0 0F announces 15 historical bytes and no interface bytes, so the identifier is the last 8
    // bytes, "TRV00001" as the next test asserts.
    SimDevice device;
    device.record.version = 0x20001;
    device.record.handle = 0x101;
    const Bytes atr = FromHex("3B0F00112233445566 5452563030303031");
    std::copy(atr.begin(), atr.end(), device.record.atr);
    device.identifier = AtrIdentifier(device.record.atr);
    device.programs.push_back({"ECHO", ProgramKind::kEcho, 0, 0});
    Scenario scenario;
    scenario.devices.push_back(device);
    return scenario;
}

// A fresh generator seeded with 1 on every call, so every call sees the same random sequence; the
// Delivery is discarded. The decoded spans point into request, which outlives the call.
std::optional<Bytes> Answer(const Scenario& scenario, Connection* connection,
                            const Bytes& request) {
    std::mt19937_64 random(1);
    Delivery delivery;
    return AnswerRequest(scenario, connection, DecodeRequest(request), &random, &delivery);
}

TEST(StandInWire, DiscoveryReplyNamesTheTcpPort) {
    // Length 0x16 is 22: a 4-byte item (8), a 2-byte item holding the port low byte first (6) and
    // the 8 closing zeros.
    EXPECT_EQ(DiscoveryReply(0x1F3A), FromHex("0100 0A00 16000000 02000000"
                                              "04000000 00000000 02000000 3A1F"
                                              "0000000000000000"));
    // Length 0 and count 0 give command 10 with no items.
    const Bytes bytes = FromHex("0100 0A00 00000000 00000000");
    const Request discovery = DecodeRequest(bytes);
    EXPECT_EQ(discovery.command, kEnumerate);
    EXPECT_TRUE(discovery.items.empty());
}

TEST(StandInWire, EnumerationRequestAndItsRecords) {
    const Scenario scenario = OneDevice();
    EXPECT_EQ(scenario.devices[0].identifier, "TRV00001");
    Connection connection;
    // A size query (0 bytes) for developer "ALL", then room for one record.
    EXPECT_EQ(Answer(scenario, &connection,
                     FromHex("0100 0A00 17000000 02000000 04000000 00000000"
                             "03000000 414C4C 0000000000000000")),
              FromHex("0100 0A00 18000000 02000000 04000000 11000000 04000000 5C000000"
                      "0000000000000000"));
    // Room 0x5C, exactly one 92-byte record.
    const auto reply = Answer(scenario, &connection,
                              FromHex("0100 0A00 17000000 02000000 04000000 5C000000"
                                      "03000000 414C4C 0000000000000000"));
    ASSERT_TRUE(reply);
    // 132 bytes: header, status item, count item, the 92-byte records item and the closing zeros;
    // the header length 0x78 is 120 of them.
    ASSERT_EQ(reply->size(), 12u + 8 + 8 + 4 + 92 + 8);
    EXPECT_EQ(Slice(*reply, 0, 28), FromHex("0100 0A00 78000000 03000000 04000000 00000000"
                                            "04000000 5C000000"));
    EXPECT_EQ(Slice(*reply, 28, 4), FromHex("5C000000"));
    // Slot 0, version, handle word, 12 reserved bytes, the answer-to-reset.
    EXPECT_EQ(Slice(*reply, 32, 24 + 17), FromHex("00000000 01000200 01010000"
                                                  "000000000000000000000000"
                                                  "3B0F00112233445566 5452563030303031"));
    // 47 zero bytes padding the answer-to-reset to 64, 4 reserved bytes, then the 8 closing zeros:
    // 59 in all.
    EXPECT_EQ(Slice(*reply, 32 + 41, 51 + 8), Bytes(59, 0));
}

// Told to, the server says its records do not fit however much room the
// caller has, or never answers at all.
TEST(StandInWire, EnumerationThatLiesOrNeverAnswers) {
    Scenario scenario = OneDevice();
    Connection connection;
    // 0x2DA4 is 11684, room for 127 records of 92 bytes.
    const Bytes roomFor127 = FromHex(
        "0100 0A00 17000000 02000000 04000000 A42D0000"
        "03000000 414C4C 0000000000000000");
    scenario.enumeration = EnumerationKind::kTooSmall;
    // kTooSmall answers status 17 and 92 despite the room offered.
    EXPECT_EQ(Answer(scenario, &connection, roomFor127),
              FromHex("0100 0A00 18000000 02000000 04000000 11000000 04000000 5C000000"
                      "0000000000000000"));
    scenario.enumeration = EnumerationKind::kSilent;
    // kSilent yields no reply at all.
    EXPECT_FALSE(Answer(scenario, &connection, roomFor127));
}

TEST(StandInWire, OpenAndExecuteUnderAKnownKey) {
    const Scenario scenario = OneDevice();
    Connection connection;
    // Command 0x14 (20) with room 0 and the 8-byte identifier; the reply is status 0 and a 4-byte
    // session id, 36 bytes in all.
    const auto opened = Answer(scenario, &connection,
                               FromHex("0100 1400 1C000000 02000000 04000000 00000000"
                                       "08000000 5452563030303031 0000000000000000"));
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->size(), 12u + 8 + 8 + 8);
    EXPECT_EQ(Slice(*opened, 0, 24),
              FromHex("0100 1400 18000000 02000000 04000000 00000000 04000000"));
    // The session id in the reply is the one AnswerRequest stored in the connection.
    EXPECT_EQ(Slice(*opened, 24, 4), Bytes(connection.sessionId, connection.sessionId + 4));

    // Session 01 02 03 04 under its first, all-zero key: the input
    // 10 20 ... A0 enciphered with the keystream 88 FB D7 F7 5E CA 34 B3.
    const std::uint8_t sessionId[4] = {1, 2, 3, 4};
    // Replacing the session id makes the keystream the fixed one checked in StandInKeystream.
    std::copy(std::begin(sessionId), std::end(sessionId), connection.sessionId);
    const auto reply = Answer(scenario, &connection,
                              FromHex("0100 3C00 36000000 05000000"
                                      "04000000 01020304 04000000 4543484F"
                                      "0A000000 98DBE7B70EAA4433185B"
                                      "04000000 0A000000 04000000 00020000 0000000000000000"));
    ASSERT_TRUE(reply);
    // 62 bytes: header 12, status 8, next key 12, echoed data 14, a further 4-byte item 8 and the
    // closing zeros 8.
    ASSERT_EQ(reply->size(), 12u + 8 + 12 + 14 + 8 + 8);
    EXPECT_EQ(Slice(*reply, 0, 24), FromHex("0100 3C00 32000000 04000000"
                                            "04000000 00000000 08000000"));
    // The reply carries the key the connection holds after the exchange.
    EXPECT_EQ(Slice(*reply, 24, 8), Bytes(connection.key, connection.key + 8));  // the next key
    // The answer returns the input in the clear.
    EXPECT_EQ(Slice(*reply, 32, 22), FromHex("0A000000 102030405060708090A0 04000000 0A000000"));
}

TEST(StandInWire, RequestsThatEndEarlyKeepTheItemsThatArrived) {
    // Two items claimed; the second runs past the bytes.
    const Bytes bytes = FromHex("0100 1400 1C000000 02000000 04000000 00000000 08000000 5452");
    const Request request = DecodeRequest(bytes);
    EXPECT_EQ(request.command, kOpen);
    EXPECT_EQ(request.ItemU32(1), 0u);
    EXPECT_FALSE(request.Item(2));
    // Item numbers start at 1, so 0 is never an item.
    EXPECT_FALSE(request.Item(0));
}

struct AtrCase {
    const char* atr;  // TS, T0, interface bytes, historical bytes
    const char* identifier;
};

class StandInAtr : public ::testing::TestWithParam<AtrCase> {};

TEST_P(StandInAtr, IdentifierFromTheEighthHistoricalByte) {
    const Bytes given = FromHex(GetParam().atr);
    // Zeroed first, so bytes after the given ones end the identifier.
    std::uint8_t atr[64] = {};
    std::copy(given.begin(), given.end(), atr);
    EXPECT_EQ(AtrIdentifier(atr), GetParam().identifier);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, StandInAtr,
    ::testing::Values(AtrCase{"3B0F 31323334353637 4142434445464748", "ABCDEFGH"},
                      AtrCase{"3B0C 31323334353637 4142434445", "ABCDE"},
                      // TA1, TC1 and TD1 announcing TB2: four bytes to skip.
                      AtrCase{"3BDF 11 22 20 33 31323334353637 58595A3435363738", "XYZ45678"},
                      AtrCase{"3B0F 31323334353637 4142004445464748", "AB"},
                      AtrCase{"3B07 31323334353637", ""}));

TEST(StandInKeystream, DesOfTheSessionBlock) {
    const std::uint8_t sessionId[4] = {1, 2, 3, 4};
    const std::uint8_t zero[8] = {};
    const std::uint8_t key[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    // The all-zero key result is the keystream the execute test above relies on.
    const Keystream first = ExecuteKeystream(sessionId, zero);
    const Keystream next = ExecuteKeystream(sessionId, key);
    EXPECT_EQ(Bytes(first.begin(), first.end()), FromHex("88FBD7F75ECA34B3"));
    EXPECT_EQ(Bytes(next.begin(), next.end()), FromHex("3080B498445FA5C3"));
}

}  // namespace
}  // namespace deviceserver::test
