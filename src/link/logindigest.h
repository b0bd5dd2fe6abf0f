#pragma once

#include <QString>

// The answer to a device's 16-byte login challenge: MD5 of the challenge with
// byte 0 combined with the password length and bytes 1..15 with the
// password's Latin-1 codes. Every window that logs in uses this one function.
void loginDigest(const unsigned char challenge[16], const QString &password, unsigned char digest[16]);
