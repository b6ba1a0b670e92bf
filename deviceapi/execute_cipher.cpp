#include "deviceapi/execute_cipher.h"

#include <nettle/des.h>

namespace deviceapi {

void DesEncryptBlock(const std::uint8_t* key, const std::uint8_t* in, std::uint8_t* out) {
    des_ctx ctx;
    // The result only tells whether the key is weak; the schedule is set
    // either way, and a new session's all-zero key is such a key.
    (void)des_set_key(&ctx, key);
    des_encrypt(&ctx, DES_BLOCK_SIZE, out, in);
}

void ExecuteKeystream(std::uint8_t keyByte, const std::uint8_t* sessionId, const std::uint8_t* key,
                      std::uint8_t* block) {
    const std::uint8_t plain[8] = {keyByte,      sessionId[0], sessionId[1], sessionId[2],
                                   sessionId[3], 0x80,         0x00,         0x00};
    DesEncryptBlock(key, plain, block);
}

void CipherExecuteInput(std::uint8_t keyByte, const std::uint8_t* sessionId,
                        const std::uint8_t* key, std::uint8_t* data, std::size_t length) {
    std::uint8_t stream[8];
    ExecuteKeystream(keyByte, sessionId, key, stream);
    for (std::size_t i = 0; i < length; ++i)
        data[i] ^= stream[i % 8];
}

}  // namespace deviceapi
