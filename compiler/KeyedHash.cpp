/*
 * Hashes script text with SipHash-1-3 under a 128-bit key drawn once per process: each whole
 * 8-byte word is absorbed with one round, the last 0 to 7 bytes together with the length form one
 * more word, and three rounds finish the hash.
 */
#include "KeyedHash.h"

#include <cstdint>
#include <cstring>
#include <random>

namespace {

struct cHashKey {
    uint64_t k0;
    uint64_t k1;
};

cHashKey DrawKey()
{
    std::random_device device;
    auto draw64 = [&device] { return (uint64_t{device()} << 32) | device(); };
    const uint64_t k0 = draw64();
    return {k0, draw64()};
}

const cHashKey& Key()
{
    // A function-local static, so it is drawn on first use and kept for the process, and every
    // hash in one run uses the same key.
    static const cHashKey key = DrawKey();
    return key;
}

inline uint64_t RotateLeft(uint64_t x, int bits)
{
    return (x << bits) | (x >> (64 - bits));
}

struct cSipState {
    uint64_t v0, v1, v2, v3;

    void Round()
    {
        v0 += v1;
        v1 = RotateLeft(v1, 13);
        v1 ^= v0;
        v0 = RotateLeft(v0, 32);
        v2 += v3;
        v3 = RotateLeft(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = RotateLeft(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = RotateLeft(v1, 17);
        v1 ^= v2;
        v2 = RotateLeft(v2, 32);
    }
    void Absorb(uint64_t word)
    {
        v3 ^= word;
        Round();
        v0 ^= word;
    }
};

} // namespace

size_t KeyedHash(std::string_view text)
{
    const cHashKey& key = Key();
    cSipState state{0x736f6d6570736575ULL ^ key.k0, 0x646f72616e646f6dULL ^ key.k1,
                    0x6c7967656e657261ULL ^ key.k0, 0x7465646279746573ULL ^ key.k1};
    const char* at = text.data();
    const size_t whole = text.size() / 8;
    for (size_t i = 0; i < whole; ++i, at += 8) {
        uint64_t word;
        std::memcpy(&word, at, 8);
        state.Absorb(word);
    }
    // The last bytes, with the length in the top byte.
    uint64_t last = static_cast<uint64_t>(text.size()) << 56;
    for (size_t i = 0; i < text.size() % 8; ++i) last |= uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
    state.Absorb(last);
    state.v2 ^= 0xff;
    for (int i = 0; i < 3; ++i) state.Round();
    return static_cast<size_t>(state.v0 ^ state.v1 ^ state.v2 ^ state.v3);
}
