#include "peers/deviceserver/keystream.h"

#include <nettle/des.h>

namespace deviceserver {

Keystream ExecuteKeystream(const std::uint8_t (&sessionId)[4], const std::uint8_t (&key)[8]) {
    const std::uint8_t block[DES_BLOCK_SIZE] = {
        0, sessionId[0], sessionId[1], sessionId[2], sessionId[3], 0x80, 0, 0};
    des_ctx schedule;
    // A new session's key is all zeros, a weak key: nettle says so and
    // schedules it all the same.
    (void)des_set_key(&schedule, key);
    Keystream stream;
    des_encrypt(&schedule, DES_BLOCK_SIZE, stream.data(), block);
    return stream;
}

}  // namespace deviceserver
