/*
 * Derives the login reply by mixing the password into a copy of the challenge and hashing it.
 */
#include "link/logindigest.h"

#include "link/addresstext.h"
#include "link/md5.h"

void loginDigest(const unsigned char challenge[16], const QString &password, unsigned char digest[16])
{
    unsigned char block[16];
    const auto length = password.size();
    block[0] = static_cast<unsigned char>(challenge[0] ^ static_cast<unsigned char>(length & 0xFF));
    for (int i = 1; i < 16; ++i) {
        block[i] = challenge[i];
        // Only the first 15 characters are mixed in, yet byte 0 still takes the full length modulo
        // 256.
        if (i <= length)
            block[i] ^= latin1Code(password.at(i - 1));
    }
    md5(digest, block, sizeof block);
}
