/*
 * Unit tests for building and reading device messages, for reading the net config and planning an
 * enumeration, for taking the identifier out of an answer-to-reset, and for DES and the execute
 * cipher. Message tests build requests with MessageStart and ItemAppend and read replies through
 * ItemGet, bounded by a received byte count. The config tests write a qv7cli.ini into the test's
 * working directory and read it back through ReadNetConfig and PlanEnumeration.
 */
#include "deviceapi/device_message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "deviceapi/atr_identifier.h"
#include "deviceapi/execute_cipher.h"
#include "deviceapi/net_config.h"
#include "deviceapi/tests/test_support.h"

namespace deviceapi::test {
namespace {

DeviceMessage FromBytes(const Bytes& bytes) {
    DeviceMessage message{};
    // The copy stops at kMessageSize bytes, and the message is zeroed first, so a short input
    // leaves a zero tail.
    std::memcpy(message.bytes, bytes.data(), std::min(bytes.size(), kMessageSize));
    return message;
}

TEST(DeviceMessage, RequestLayout) {
    DeviceMessage message;
    MessageStart(&message, kCommandClose);
    EXPECT_EQ(MessageLength(message), 12u);  // no items: the header alone
    EXPECT_EQ(MessageCommand(message), kCommandClose);

    MessageStart(&message, kCommandEnumerate);
    ASSERT_TRUE(ItemAppend(&message, "\x10\x00\x00\x00", 4));
    ASSERT_TRUE(ItemAppend(&message, "ALL", 3));
    // 35 bytes in all: a 12-byte header whose bytes 4 to 7 hold 23 (35 minus the header) and bytes
    // 8 to 11 the item count 2, then each item as a 4-byte little-endian length and its unpadded
    // bytes (4+4, then 4+3), then the 8 closing zeros.
    const Bytes expected = {1, 0, 10, 0, 23, 0, 0,   0,   2,   0, 0, 0, 4, 0, 0, 0, 0x10, 0,
                            0, 0, 3,  0, 0,  0, 'A', 'L', 'L', 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(MessageLength(message), expected.size());  // 8 closing zero bytes
    EXPECT_EQ(Bytes(message.bytes, message.bytes + expected.size()), expected);

    MessageStart(&message, kCommandExecute);
    ASSERT_TRUE(ItemAppend(&message, nullptr, 0));  // an empty item still counts
    // An empty item still adds its 4-byte length: 12 + 4 + 8.
    EXPECT_EQ(MessageLength(message), 12u + 4 + 8);
}

TEST(DeviceMessage, AppendRefusesWhatWouldNotFit) {
    DeviceMessage message;
    MessageStart(&message, kCommandExecute);
    std::vector<std::uint8_t> data(1000);
    // 1000 data bytes fill the message to exactly 1024, the most it takes.
    EXPECT_TRUE(ItemAppend(&message, data.data(), 1000));  // 12 + 1004 + 8 = 1024
    EXPECT_EQ(MessageLength(message), 1024u);
    // Even an empty item needs 4 more bytes, so it is refused.
    EXPECT_FALSE(ItemAppend(&message, data.data(), 0));
    MessageStart(&message, kCommandExecute);
    EXPECT_FALSE(ItemAppend(&message, data.data(), 1001));
    // A refused append leaves the message as it was.
    EXPECT_EQ(MessageLength(message), 12u);
}

TEST(DeviceMessage, ItemGetBoundedByReceivedBytes) {
    // Items are counted from 1: item 1 is a word 0, item 2 two bytes, item 3 the word 0x11223344.
    const Bytes bytes = Reply({U32(0), Bytes{0xAA, 0xBB}, U32(0x11223344)});
    const DeviceMessage message = FromBytes(bytes);
    ItemView item{};
    ASSERT_TRUE(ItemGet(message, bytes.size(), 2, &item));
    EXPECT_EQ(item.length, 2u);
    EXPECT_EQ(item.data[1], 0xBB);
    std::uint32_t value = 0;
    EXPECT_TRUE(ItemGetU32(message, bytes.size(), 3, &value));
    EXPECT_EQ(value, 0x11223344u);
    EXPECT_FALSE(ItemGetU32(message, bytes.size(), 2, &value));  // wrong size
    EXPECT_FALSE(ItemGet(message, bytes.size(), 4, &item));      // beyond the count
    EXPECT_FALSE(ItemGet(message, bytes.size(), 0, &item));
    // The last item runs past what arrived (the reply ends in 8 closing zeros).
    const std::size_t itemsEnd = bytes.size() - 8;
    // Item 3's 4-byte length and 4-byte value are the last 8 bytes before the closing zeros;
    // cutting 5 bytes leaves only 3 bytes of item 3 but all of item 2.
    EXPECT_FALSE(ItemGet(message, itemsEnd - 5, 3, &item));
    EXPECT_TRUE(ItemGet(message, itemsEnd - 5, 2, &item));
    // 11 bytes do not even cover the 12-byte header.
    EXPECT_FALSE(ItemGet(message, 11, 1, &item));
}

TEST(DeviceMessage, HugeItemLengthIsRefused) {
    Bytes bytes = Reply({U32(0), U32(1)});
    // Byte 20 is item 2's length: the 12-byte header plus item 1's 4-byte length and 4-byte value.
    StoreLe32(bytes.data() + 20, 0xFFFFFFF0u);  // length of item 2
    const DeviceMessage message = FromBytes(bytes);
    ItemView item{};
    EXPECT_TRUE(ItemGet(message, bytes.size(), 1, &item));
    EXPECT_FALSE(ItemGet(message, bytes.size(), 2, &item));
    // The huge length is refused even when the whole buffer counts as received, so offset plus
    // length must not wrap.
    EXPECT_FALSE(ItemGet(message, kMessageSize, 2, &item));
}

class NetConfigTest : public WorkDirTest {
protected:
    // The file is written under dir_ and read by its bare name, which relies on dir_ being the
    // current directory.
    NetConfig Read(const std::string& text) {
        std::ofstream(dir_ + "/qv7cli.ini") << text;
        return ReadNetConfig(kNetConfigFile);
    }
};

// No file is written here, so every field is its default.
TEST_F(NetConfigTest, DefaultsWithoutFileBroadcastToPort7900) {
    const NetConfig config = ReadNetConfig(kNetConfigFile);
    EXPECT_STREQ(config.hostAddress, "");
    EXPECT_STREQ(config.developerId, "ALL");
    const EnumerationPlan plan = PlanEnumeration(config);
    EXPECT_FALSE(plan.fixedServer);
    EXPECT_EQ(std::vector<std::uint8_t>(plan.address, plan.address + 4),
              (std::vector<std::uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(plan.port, 7900);
}

TEST_F(NetConfigTest, HostWithoutTcpPortIsDiscoveryToThatHost) {
    const EnumerationPlan plan =
        PlanEnumeration(Read("[NET_CONFIG]\nHOSTADDR=10.1.2.3\nUDPPORT=7001\nTCPPORT=65536\n"));
    EXPECT_FALSE(plan.fixedServer);  // 65536 has low 16 bits 0
    EXPECT_EQ(std::vector<std::uint8_t>(plan.address, plan.address + 4),
              (std::vector<std::uint8_t>{10, 1, 2, 3}));
    EXPECT_EQ(plan.port, 7001);
}

TEST_F(NetConfigTest, HostAndTcpPortSelectTheFixedServer) {
    const NetConfig config =
        Read("[NET_CONFIG]\nHOSTADDR=127.0.0.1\nTCPPORT=65537\nDEVELOPERID=ABCDEFGHIJ\n");
    EXPECT_STREQ(config.developerId, "ABCDEFGH");  // 9-byte buffer
    const EnumerationPlan plan = PlanEnumeration(config);
    EXPECT_TRUE(plan.fixedServer);
    // 65537 has low 16 bits 1.
    EXPECT_EQ(plan.port, 1);
}

TEST_F(NetConfigTest, HostAddressIsCutTo255Characters) {
    const NetConfig config = Read("[NET_CONFIG]\nHOSTADDR=" + std::string(300, 'h') + "\n");
    EXPECT_EQ(std::string(config.hostAddress), std::string(255, 'h'));
}

enum class HostKind { kAddress, kName, kBad };

struct HostCase {
    const char* text;
    HostKind kind;
    std::vector<std::uint8_t> address;
};

class HostAddressTest : public NetConfigTest, public ::testing::WithParamInterface<HostCase> {};

TEST_P(HostAddressTest, DottedNumbersAreAddressesAndEverythingElseIsAName) {
    // TCPPORT is always set, so every case is a fixed server and only byName, badAddress and the
    // address tell the kinds apart.
    const EnumerationPlan plan = PlanEnumeration(
        Read(std::string("[NET_CONFIG]\nHOSTADDR=") + GetParam().text + "\nTCPPORT=7901\n"));
    EXPECT_TRUE(plan.fixedServer);
    EXPECT_EQ(plan.byName, GetParam().kind == HostKind::kName);
    EXPECT_EQ(plan.badAddress, GetParam().kind == HostKind::kBad);
    EXPECT_EQ(plan.host, GetParam().text);
    if (GetParam().kind == HostKind::kAddress) {
        EXPECT_EQ(std::vector<std::uint8_t>(plan.address, plan.address + 4), GetParam().address);
    }
}

// One to four decimal parts, the missing ones 0; nothing made up from part
// of a name ("localhost" was once 0.0.0.0), and no number handed to the
// resolver, which reads "192.168.1" as 192.168.0.1.
INSTANTIATE_TEST_SUITE_P(
    Hosts, HostAddressTest,
    ::testing::Values(
        HostCase{"192.168.1.20", HostKind::kAddress, {192, 168, 1, 20}},
        HostCase{"127.0.0.1", HostKind::kAddress, {127, 0, 0, 1}},
        HostCase{"192.168.1", HostKind::kAddress, {192, 168, 1, 0}},
        HostCase{"192.168", HostKind::kAddress, {192, 168, 0, 0}},
        HostCase{"10", HostKind::kAddress, {10, 0, 0, 0}},
        HostCase{"010.001.0255.1", HostKind::kAddress, {10, 1, 255, 1}},
        HostCase{"localhost", HostKind::kName, {}}, HostCase{"10.x.300.7", HostKind::kName, {}},
        HostCase{"192.168.100.200.9", HostKind::kBad, {}},
        HostCase{"192.168.1.256", HostKind::kBad, {}}, HostCase{"192..1", HostKind::kBad, {}},
        HostCase{"192.168.1.", HostKind::kBad, {}}, HostCase{"0x7f000001", HostKind::kBad, {}},
        HostCase{"0x7f.1", HostKind::kBad, {}}));

// Answer-to-reset with T0 = y | K and the given interface bytes.
std::vector<std::uint8_t> Atr(std::uint8_t t0, const Bytes& interfaceBytes,
                              const std::string& historical) {
    // Zero-filled, so the historical bytes end at the first zero after those given; byte 0 is TS
    // and byte 1 is T0.
    std::vector<std::uint8_t> atr(kAtrSize, 0);
    atr[0] = 0x3B;
    atr[1] = t0;
    std::size_t i = 2;
    for (std::uint8_t b : interfaceBytes)
        atr[i++] = b;
    for (char c : historical)
        atr[i++] = static_cast<std::uint8_t>(c);
    return atr;
}

TEST(AtrIdentifier, HistoricalBytesFromTheEighth) {
    char id[9];
    // T0's low nibble is the count of historical bytes; after the first seven, at most eight
    // remain as the identifier, so 15 gives "ABCDEFGH" and 12 gives "ABCDE".
    EXPECT_EQ(ReadAtrIdentifier(Atr(0x0F, {}, "1234567ABCDEFGH").data(), id), 8u);
    EXPECT_STREQ(id, "ABCDEFGH");
    EXPECT_EQ(ReadAtrIdentifier(Atr(0x0C, {}, "1234567ABCDE").data(), id), 5u);
    EXPECT_STREQ(id, "ABCDE");
    // TA1, TC1 and TD1 announcing TB2: four interface bytes to skip.
    EXPECT_EQ(ReadAtrIdentifier(Atr(0xDF, {0x11, 0x22, 0x20, 0x33}, "1234567XYZ45678").data(), id),
              8u);
    EXPECT_STREQ(id, "XYZ45678");
    // Ends at the first zero byte.
    EXPECT_EQ(ReadAtrIdentifier(Atr(0x0F, {}, std::string("1234567AB\0DEFGH", 15)).data(), id), 2u);
    EXPECT_STREQ(id, "AB");
}

TEST(AtrIdentifier, ShortOrRunawayAnswerGivesEmptyIdentifier) {
    char id[9] = "garbage";
    // Seven historical bytes leave nothing after the first seven.
    EXPECT_EQ(ReadAtrIdentifier(Atr(0x07, {}, "1234567").data(), id), 0u);
    EXPECT_STREQ(id, "");
    // Every TD announces another: the chain would run past 64 bytes.
    std::vector<std::uint8_t> atr(kAtrSize, 0x80);
    // Each 0x80 byte is a TD that announces another TD, so the chain never ends within the 64
    // bytes.
    atr[1] = 0x8F;
    EXPECT_EQ(ReadAtrIdentifier(atr.data(), id), 0u);
    // A chain of TD bytes up to byte 58 puts the historical bytes past the
    // end: none of them is read.
    std::vector<std::uint8_t> late(kAtrSize, 'Q');
    late[1] = 0x8F;
    for (std::size_t i = 2; i < 58; ++i)
        late[i] = 0x80;
    // Byte 58 ends the chain; the historical bytes would start at 59, and skipping seven of them
    // puts the identifier past byte 63.
    late[58] = 0x00;
    EXPECT_EQ(ReadAtrIdentifier(late.data(), id), 0u);
    EXPECT_STREQ(id, "");
}

struct DesCase {
    std::uint64_t key, plain, cipher;
};

class DesKnownAnswer : public ::testing::TestWithParam<DesCase> {};

Bytes BigEndian(std::uint64_t value) {
    Bytes bytes(8);
    // Most significant byte first, as the FIPS values are written.
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
    return bytes;
}

// FIPS 46-3 known answers; the all-zero key is weak and must still encrypt,
// and parity bits do not count.
TEST_P(DesKnownAnswer, EncryptsOneBlock) {
    const Bytes key = BigEndian(GetParam().key), plain = BigEndian(GetParam().plain);
    Bytes out(8);
    DesEncryptBlock(key.data(), plain.data(), out.data());
    EXPECT_EQ(out, BigEndian(GetParam().cipher));
}

INSTANTIATE_TEST_SUITE_P(
    Fips, DesKnownAnswer,
    ::testing::Values(DesCase{0x0000000000000000, 0x0000000000000000, 0x8CA64DE9C1B123A7},
                      DesCase{0x0101010101010101, 0x0000000000000000, 0x8CA64DE9C1B123A7},
                      DesCase{0x0101010101010101, 0x8000000000000000, 0x95F8A5E5DD31D900},
                      DesCase{0x0123456789ABCDEF, 0x4E6F772069732074, 0x3FA40E8A984D4815}));

TEST(ExecuteCipher, KeystreamBlockRepeatsOverTheInput) {
    const std::uint8_t sessionId[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    const Bytes key = BigEndian(0x0123456789ABCDEF);
    // The keystream block for keyByte 0: the key byte, the four session id bytes, 0x80, 0x00,
    // 0x00, built by hand and encrypted here apart from ExecuteKeystream.
    const std::uint8_t block[8] = {0x00, 0xDE, 0xAD, 0xBE, 0xEF, 0x80, 0x00, 0x00};
    std::uint8_t stream[8];
    DesEncryptBlock(key.data(), block, stream);

    std::vector<std::uint8_t> data(300);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7);
    std::vector<std::uint8_t> enciphered = data;
    CipherExecuteInput(0, sessionId, key.data(), enciphered.data(), enciphered.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        // 300 bytes are 37 whole blocks and 4 bytes more, so the partial last block is covered
        // too.
        ASSERT_EQ(enciphered[i], data[i] ^ stream[i % 8]) << "byte " << i;
    }
    // The same call applied a second time restores the data.
    CipherExecuteInput(0, sessionId, key.data(), enciphered.data(), enciphered.size());
    EXPECT_EQ(enciphered, data);
}

}  // namespace
}  // namespace deviceapi::test
