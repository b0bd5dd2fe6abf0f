#pragma once

#include <cstddef>
#include <cstdint>

// MD5 message digest (RFC 1321), in its init / update / final form.
struct MD5Context
{
    std::uint32_t state[4];
    std::uint32_t count[2]; // message length in bits, low word first
    unsigned char buffer[64];
};

void MD5Init(MD5Context *context);
void MD5Update(MD5Context *context, const unsigned char *input, std::size_t length);
// Writes the 16-byte digest and wipes the context.
void MD5Final(unsigned char digest[16], MD5Context *context);

// Digest of n bytes.
void md5(unsigned char out[16], const unsigned char *input, std::size_t n);
