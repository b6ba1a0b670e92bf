#pragma once
// Blowfish's round structure and key schedule, with the details in which the
// transport cipher departs from the published cipher kept in a "form": how F
// indexes the S-boxes, how a block is split into halves, and how key bytes
// widen. The published form exists so that the shared structure and the
// initial tables can be checked against an independent implementation.
#include <cstdint>
#include <utility>

#include "keyclient/cipher/blowfish_tables.h"

namespace keyclient {

struct PublishedBlowfishForm {
    static std::uint32_t F(const std::uint32_t (&s)[4][256], std::uint32_t x) {
        return ((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF];
    }
    static std::uint32_t LoadHalf(const std::uint8_t* b) {
        return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 |
               b[3];
    }
    static void StoreHalf(std::uint32_t v, std::uint8_t* b) {
        b[0] = static_cast<std::uint8_t>(v >> 24);
        b[1] = static_cast<std::uint8_t>(v >> 16);
        b[2] = static_cast<std::uint8_t>(v >> 8);
        b[3] = static_cast<std::uint8_t>(v);
    }
    static std::uint32_t KeyByte(std::uint8_t b) { return b; }
};

// The transport cipher's form: S-box 0 takes the least significant byte,
// halves are little-endian, key bytes are sign-extended (a signed char).
struct TransportBlowfishForm {
    static std::uint32_t F(const std::uint32_t (&s)[4][256], std::uint32_t x) {
        return ((s[0][x & 0xFF] + s[1][(x >> 8) & 0xFF]) ^ s[2][(x >> 16) & 0xFF]) + s[3][x >> 24];
    }
    static std::uint32_t LoadHalf(const std::uint8_t* b) {
        return std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[1]} << 8 |
               b[0];
    }
    static void StoreHalf(std::uint32_t v, std::uint8_t* b) {
        b[0] = static_cast<std::uint8_t>(v);
        b[1] = static_cast<std::uint8_t>(v >> 8);
        b[2] = static_cast<std::uint8_t>(v >> 16);
        b[3] = static_cast<std::uint8_t>(v >> 24);
    }
    static std::uint32_t KeyByte(std::uint8_t b) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(b)));
    }
};

template <class Form>
class Blowfish {
public:
    Blowfish() : t_(kPublishedBlowfishTables) {}

    // Starts again from the published tables, so keying twice is harmless.
    // `length` must be 1 or more.
    void SetKey(const std::uint8_t* key, std::int16_t length) {
        t_ = kPublishedBlowfishTables;
        std::int16_t j = 0;
        for (auto& p : t_.p) {
            std::uint32_t word = 0;
            for (int k = 0; k < 4; ++k) {
                word = (word << 8) | Form::KeyByte(key[j]);
                if (++j == length) {
                    j = 0;
                }
            }
            p ^= word;
        }
        std::uint32_t l = 0;
        std::uint32_t r = 0;
        for (int i = 0; i < 18; i += 2) {
            EncryptHalves(l, r);
            t_.p[i] = l;
            t_.p[i + 1] = r;
        }
        for (auto& box : t_.s) {
            for (int i = 0; i < 256; i += 2) {
                EncryptHalves(l, r);
                box[i] = l;
                box[i + 1] = r;
            }
        }
    }

    void EncryptHalves(std::uint32_t& l, std::uint32_t& r) const {
        for (int i = 0; i < 16; ++i) {
            l ^= t_.p[i];
            r ^= Form::F(t_.s, l);
            std::swap(l, r);
        }
        std::swap(l, r);
        r ^= t_.p[16];
        l ^= t_.p[17];
    }

    void DecryptHalves(std::uint32_t& l, std::uint32_t& r) const {
        for (int i = 17; i > 1; --i) {
            l ^= t_.p[i];
            r ^= Form::F(t_.s, l);
            std::swap(l, r);
        }
        std::swap(l, r);
        r ^= t_.p[1];
        l ^= t_.p[0];
    }

    void EncryptBlock(std::uint8_t* block) const { Transform(block, &Blowfish::EncryptHalves); }
    void DecryptBlock(std::uint8_t* block) const { Transform(block, &Blowfish::DecryptHalves); }

    const BlowfishTables& Tables() const { return t_; }

private:
    void Transform(std::uint8_t* block,
                   void (Blowfish::*halves)(std::uint32_t&, std::uint32_t&) const) const {
        std::uint32_t l = Form::LoadHalf(block);
        std::uint32_t r = Form::LoadHalf(block + 4);
        (this->*halves)(l, r);
        Form::StoreHalf(l, block);
        Form::StoreHalf(r, block + 4);
    }

    BlowfishTables t_;
};

}  // namespace keyclient
