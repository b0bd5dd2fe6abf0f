/*
 * Computes MD5 digests of byte strings. MD5Init loads the starting state, MD5Update gathers input
 * into 64-byte blocks and runs transform on each full one, and MD5Final pads the message, appends
 * its bit length, writes the digest and zeroes the context. Calls must go Init, any number of
 * Updates, then one Final; md5() makes all three calls for a single buffer.
 */
#include "link/md5.h"

#include <cstring>

namespace
{
// Per-step rotation amounts here and per-step added constants in K, both indexed by transform's
// step number 0 to 63.
constexpr std::uint32_t S[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                                 14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                                 4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

constexpr std::uint32_t K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

std::uint32_t rotl(std::uint32_t x, std::uint32_t n)
{
    return (x << n) | (x >> (32 - n));
}

// Little-endian bytes to words and back.
void decode(std::uint32_t *out, const unsigned char *in, std::size_t len)
{
    // len counts bytes and must be a multiple of 4; word i takes bytes 4i to 4i+3, lowest first,
    // so bytes 01 02 03 04 give 0x04030201.
    for (std::size_t i = 0, j = 0; j < len; ++i, j += 4)
        out[i] = std::uint32_t(in[j]) | (std::uint32_t(in[j + 1]) << 8) | (std::uint32_t(in[j + 2]) << 16) |
                 (std::uint32_t(in[j + 3]) << 24);
}

void encode(unsigned char *out, const std::uint32_t *in, std::size_t len)
{
    for (std::size_t i = 0, j = 0; j < len; ++i, j += 4) {
        out[j] = static_cast<unsigned char>(in[i]);
        out[j + 1] = static_cast<unsigned char>(in[i] >> 8);
        out[j + 2] = static_cast<unsigned char>(in[i] >> 16);
        out[j + 3] = static_cast<unsigned char>(in[i] >> 24);
    }
}

// Runs 64 steps in four groups of 16. Each group has its own bit function f and its own order g
// for reading the 16 message words, and the result is added onto the previous state.
void transform(std::uint32_t state[4], const unsigned char block[64])
{
    std::uint32_t x[16];
    decode(x, block, 64);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (std::uint32_t i = 0; i < 64; ++i) {
        std::uint32_t f;
        std::uint32_t g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // Each step shifts the four words one place, so only b gets a newly computed value and a
        // takes the old d.
        const std::uint32_t tmp = d;
        d = c;
        c = b;
        b = b + rotl(a + f + K[i] + x[g], S[i]);
        a = tmp;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    std::memset(x, 0, sizeof x);
}
} // namespace

void MD5Init(MD5Context *context)
{
    context->count[0] = context->count[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
    std::memset(context->buffer, 0, sizeof context->buffer);
}

void MD5Update(MD5Context *context, const unsigned char *input, std::size_t length)
{
    std::size_t index = (context->count[0] >> 3) & 0x3F;
    const std::uint64_t bits = std::uint64_t(length) << 3;
    const std::uint32_t low = context->count[0];
    // The bit count spans two 32-bit words; when the low word wraps below its old value, one is
    // carried into count[1].
    context->count[0] += static_cast<std::uint32_t>(bits);
    if (context->count[0] < low)
        ++context->count[1];
    context->count[1] += static_cast<std::uint32_t>(bits >> 32);

    const std::size_t partLen = 64 - index;
    std::size_t i = 0;
    // Example: with 63 bytes buffered (index 63, partLen 1) and length 100, one byte fills the
    // buffer, which is hashed. The loop then hashes input[1..64] straight from input and stops at
    // i 65, since 128 > 100. The last 35 bytes go to buffer[0].
    if (length >= partLen) {
        std::memcpy(&context->buffer[index], input, partLen);
        transform(context->state, context->buffer);
        for (i = partLen; i + 63 < length; i += 64)
            transform(context->state, &input[i]);
        index = 0;
    }
    if (length > i)
        std::memcpy(&context->buffer[index], &input[i], length - i);
}

void MD5Final(unsigned char digest[16], MD5Context *context)
{
    static const unsigned char padding[64] = {0x80};
    unsigned char bits[8];
    encode(bits, context->count, 8);
    const std::size_t index = (context->count[0] >> 3) & 0x3f;
    // The length bytes are taken before padding, so they count only the message. Padding brings
    // the byte count to 56 modulo 64, so the 8 length bytes end a block: index 10 pads 46 bytes
    // and index 60 pads 60, for totals of 64 and 128.
    const std::size_t padLen = (index < 56) ? (56 - index) : (120 - index);
    MD5Update(context, padding, padLen);
    MD5Update(context, bits, 8);
    encode(digest, context->state, 16);
    std::memset(context, 0, sizeof *context);
}

void md5(unsigned char out[16], const unsigned char *input, std::size_t n)
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, input, n);
    MD5Final(out, &context);
}
