// The transport cipher starts from Blowfish's published tables and departs
// from the published cipher in exactly the ways the protocol fixes.
#include <gtest/gtest.h>
#include <nettle/blowfish.h>

#include <cstring>
#include <random>
#include <vector>

#include "keyclient/cipher/blowfish.h"
#include "keyclient/client_option.h"
#include "keyclient/packet.h"
#include "keyclient/tests/fake_service.h"
#include "keyclient/transencrypt.h"

namespace keyclient::test {
namespace {

TEST(PublishedBlowfish, KnownVectorWithOurTables) {
    // Encrypts one 8-byte block under an 8-byte key with the library's own tables and compares it
    // with the fixed expected block, then checks that decryption restores the input.
    Blowfish<PublishedBlowfishForm> bf;
    const Bytes key(8, 0);
    bf.SetKey(key.data(), 8);
    Bytes block(8, 0);
    bf.EncryptBlock(block.data());
    EXPECT_EQ(block, FromHex("4EF997456198DD78"));
    bf.DecryptBlock(block.data());
    EXPECT_EQ(block, Bytes(8, 0));
}

TEST(PublishedBlowfish, MatchesNettleForSeveralKeys) {
    // The fixed seed makes the keys and blocks repeatable; the lengths span Blowfish's 4 to 56
    // bytes, including 18 and 33, which are not multiples of 4, so SetKey's wrapping of the key is
    // exercised.
    std::mt19937 random(7);
    for (std::size_t length : {4u, 8u, 16u, 18u, 33u, 56u}) {
        Bytes key(length);
        for (auto& b : key) {
            b = static_cast<std::uint8_t>(random());
        }
        blowfish_ctx nettle;
        blowfish_set_key(&nettle, key.size(), key.data());
        Blowfish<PublishedBlowfishForm> ours;
        // SetKey takes its length as int16_t, hence the cast from size_t.
        ours.SetKey(key.data(), static_cast<std::int16_t>(key.size()));
        for (int n = 0; n < 8; ++n) {
            Bytes plain(8);
            for (auto& b : plain) {
                b = static_cast<std::uint8_t>(random());
            }
            Bytes expected(8);
            blowfish_encrypt(&nettle, 8, expected.data(), plain.data());
            Bytes block = plain;
            ours.EncryptBlock(block.data());
            EXPECT_EQ(block, expected) << "key length " << length;
        }
    }
}

// Tables whose entries tell which box and index they came from.
struct MarkedTables {
    std::uint32_t s[4][256];
    MarkedTables() {
        for (std::uint32_t box = 0; box < 4; ++box) {
            for (std::uint32_t i = 0; i < 256; ++i) {
                // The entries differ by box and by index, so a form that reads the wrong box or
                // the wrong byte of x gets a different value from F.
                s[box][i] = (box + 1) * 0x01000193u * (i + 7);
            }
        }
    }
};

TEST(TransportCipherForm, SBoxZeroTakesTheLowByte) {
    const MarkedTables t;
    for (std::uint32_t x : {0x01020304u, 0xFF00A5C3u, 0x80000001u}) {
        // The transport form equals the published one applied to the byte-reversed input, because
        // S-box 0 takes the low byte; for 0x01020304 that is s0[0x04], s1[0x03], s2[0x02],
        // s3[0x01], as the formula spells out.
        EXPECT_EQ(TransportBlowfishForm::F(t.s, x),
                  PublishedBlowfishForm::F(t.s, __builtin_bswap32(x)));
        EXPECT_EQ(TransportBlowfishForm::F(t.s, x),
                  ((t.s[0][x & 0xFF] + t.s[1][(x >> 8) & 0xFF]) ^ t.s[2][(x >> 16) & 0xFF]) +
                      t.s[3][x >> 24]);
    }
}

TEST(TransportCipherForm, HalvesAreLittleEndian) {
    const std::uint8_t bytes[4] = {0x11, 0x22, 0x33, 0x44};
    // The same four bytes 11 22 33 44 load as 0x44332211 in the transport form but as 0x11223344
    // in the published one.
    EXPECT_EQ(TransportBlowfishForm::LoadHalf(bytes), 0x44332211u);
    EXPECT_EQ(PublishedBlowfishForm::LoadHalf(bytes), 0x11223344u);
    std::uint8_t out[4];
    TransportBlowfishForm::StoreHalf(0x44332211u, out);
    EXPECT_EQ(std::memcmp(out, bytes, 4), 0);

    CTransEncrypt cipher;
    // CTransEncrypt must equal Blowfish in the transport form: the block {1,...,8} loads
    // little-endian as l = 0x04030201 and r = 0x08070605.
    cipher.SetKey(reinterpret_cast<const std::uint8_t*>("QBWillowIXCrownfez"), 18);
    Blowfish<TransportBlowfishForm> same;
    same.SetKey(reinterpret_cast<const std::uint8_t*>("QBWillowIXCrownfez"), 18);
    std::uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uint32_t l = 0x04030201u;
    std::uint32_t r = 0x08070605u;
    same.EncryptHalves(l, r);
    cipher.EncryptBlock(block);
    EXPECT_EQ(TransportBlowfishForm::LoadHalf(block), l);
    EXPECT_EQ(TransportBlowfishForm::LoadHalf(block + 4), r);
}

// The transport form with unsigned key bytes, to isolate sign extension.
struct UnsignedKeyForm : TransportBlowfishForm {
    // Only KeyByte is overridden, so any difference in the tables can come only from how key bytes
    // are widened.
    static std::uint32_t KeyByte(std::uint8_t b) { return b; }
};

TEST(TransportCipherForm, KeyBytesAreSignExtended) {
    // Bytes from 0x80 up widen as a signed char does, and bytes below are unchanged, so a key of
    // ASCII bytes gives the same tables either way while one with high bytes does not.
    EXPECT_EQ(TransportBlowfishForm::KeyByte(0x80), 0xFFFFFF80u);
    EXPECT_EQ(TransportBlowfishForm::KeyByte(0x7F), 0x7Fu);
    const Bytes ascii = {'Q', 'B', 'W', 'i', 'l', 'l'};
    const Bytes high = {'Q', 0xB2, 'W', 0xE9, 'l', 'l'};
    Blowfish<TransportBlowfishForm> signedKey;
    Blowfish<UnsignedKeyForm> unsignedKey;
    signedKey.SetKey(ascii.data(), 6);
    unsignedKey.SetKey(ascii.data(), 6);
    EXPECT_EQ(std::memcmp(&signedKey.Tables(), &unsignedKey.Tables(), sizeof(BlowfishTables)), 0);
    signedKey.SetKey(high.data(), 6);
    unsignedKey.SetKey(high.data(), 6);
    EXPECT_NE(std::memcmp(&signedKey.Tables(), &unsignedKey.Tables(), sizeof(BlowfishTables)), 0);
}

TEST(TransportCipher, DiffersFromPublishedBlowfishForTheSameKey) {
    const Bytes key = {'Q', 'B', 'W', 'i', 'l', 'l', 'o', 'w'};
    Blowfish<PublishedBlowfishForm> published;
    Blowfish<TransportBlowfishForm> transport;
    published.SetKey(key.data(), 8);
    transport.SetKey(key.data(), 8);
    // Different tables for the same key show that the transport form changes the key schedule too,
    // not only the layout of the block.
    EXPECT_NE(std::memcmp(&published.Tables(), &transport.Tables(), sizeof(BlowfishTables)), 0);
}

TEST(TransportCipher, KeyingTwiceGivesTheSameTables) {
    CTransEncrypt once;
    CTransEncrypt twice;
    const auto* key = reinterpret_cast<const std::uint8_t*>("QBWillowIXCrownfez");
    // Keying a second time must start again from the initial tables rather than key on top of the
    // first schedule; equal encryptions of a zero block show that it does.
    once.SetKey(key, 18);
    twice.SetKey(key, 18);
    twice.SetKey(key, 18);
    std::uint8_t a[8] = {};
    std::uint8_t b[8] = {};
    once.EncryptBlock(a);
    twice.EncryptBlock(b);
    EXPECT_EQ(std::memcmp(a, b, 8), 0);
}

class TransportBuffer : public ::testing::TestWithParam<std::size_t> {};

TEST_P(TransportBuffer, WholeBlocksOnlyWithTheTailInClear) {
    const std::size_t length = GetParam();
    CTransEncrypt cipher;
    cipher.SetKey(reinterpret_cast<const std::uint8_t*>("QBWillowIXCrownfez"), 18);
    Bytes plain(length);
    for (std::size_t i = 0; i < length; ++i) {
        plain[i] = static_cast<std::uint8_t>(i * 37 + 5);
    }
    Bytes data = plain;
    cipher.EncryptBuffer(data.data(), data.size());
    // Only whole 8-byte blocks are enciphered, each alone as EncryptBlock does it, with no
    // chaining; for length 20 that means the blocks at 0 and 8, with bytes 16 to 19 left clear,
    // and lengths 0 and 7 have no block at all.
    const std::size_t whole = length / 8 * 8;
    for (std::size_t at = 0; at < whole; at += 8) {
        Bytes block(plain.begin() + at, plain.begin() + at + 8);
        cipher.EncryptBlock(block.data());
        EXPECT_TRUE(std::equal(block.begin(), block.end(), data.begin() + at)) << "block at " << at;
    }
    EXPECT_TRUE(std::equal(plain.begin() + whole, plain.end(), data.begin() + whole));
    cipher.DecryptBuffer(data.data(), data.size());
    EXPECT_EQ(data, plain);
}

// The find request of VendorID "00000000" with tick 0 as the library builds
// and enciphers it under the default transport key, byte for byte.
TEST(TransportCipher, FindRequestKnownAnswer) {
    // The built request must first match the plain form byte for byte; since 36 bytes are four
    // blocks and a 4-byte tail, the last four bytes come out of encryption unchanged.
    Bytes packet(kHeaderSize + kFindPayload);
    WriteHeader(packet.data(), 0, CMD_FIND, 0);
    std::memcpy(packet.data() + kHeaderSize, "00000000", kFindPayload);
    const Bytes plain =
        FromHex("4e6574546172767900000000000000030000000000000001000000003030303030303030");
    ASSERT_EQ(packet, plain);
    CTransEncrypt cipher;
    // The key length comes from strlen, so the terminating NUL is not part of the key.
    cipher.SetKey(reinterpret_cast<const std::uint8_t*>(kDefaultTransportKey),
                  std::strlen(kDefaultTransportKey));
    cipher.EncryptBuffer(packet.data(), packet.size());
    EXPECT_EQ(packet,
              FromHex("84a261d33fb964ee25ca36ed9f394e04fcf9ff88acb41975da3f75b188bca6f030303030"));
    cipher.DecryptBuffer(packet.data(), packet.size());
    EXPECT_EQ(packet, plain);
}

// 20: two blocks and a 4-byte tail; 32: the open request, no tail; 33: the
// module query, one byte; 36: the find request; 243: the delete request.
INSTANTIATE_TEST_SUITE_P(Lengths, TransportBuffer, ::testing::Values(0, 7, 20, 32, 33, 36, 243));

}  // namespace
}  // namespace keyclient::test
