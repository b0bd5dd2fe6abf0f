#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// The ".tcfg" configuration file, 1804 bytes:
//
//   0      4     "Tarv"
//   4      1800  600 groups of 3 bytes; group g holds the stored form of image
//                byte 2g, a filler byte, the stored form of image byte 2g + 1
//
// Image byte i is stored as (image[i] + c(i)) mod 256 with the rolling
// counter c(i) = i mod (CounterBound + 1). Fillers carry nothing and are
// skipped on reading; the writer makes them from a running value fed by a
// random generator seeded with the time of the save.
//
// A file never holds the device password: image bytes 409..424 (the
// password block) are written as zeros, and every device write builds them
// anew. The file does hold WEP keys and SNMP passwords, so it is created
// readable and writable by its owner only.

namespace tcfg
{
constexpr int FileSize = 1804;
constexpr char Signature[4] = {'T', 'a', 'r', 'v'};

// Why a file could not be read or written.
enum class Error
{
    None,
    CannotOpen,     // missing, unreadable, or not a regular file
    WrongSize,      // anything but exactly FileSize bytes
    WrongSignature, // the first four bytes are not "Tarv"
    CannotWrite,    // cannot be created, written or completed
};

// The file for a 1200-byte image; fillers from a generator seeded with seed.
QByteArray encode(const std::uint8_t *image, std::uint32_t seed);

// The 1200-byte image of a file's bytes. On failure returns false with the
// reason and leaves image untouched.
bool decode(const QByteArray &file, std::uint8_t *image, Error *error = nullptr);

// Reads the file at path into the 1200-byte image. Only a regular file of
// exactly 1804 bytes is read. On failure returns false, with the reason and
// the system's own words where there are some, and image untouched.
bool readFile(const QString &path, std::uint8_t *image, Error *error = nullptr, QString *detail = nullptr);

// Writes the 1200-byte image to path, whole or not at all: an existing file
// is only replaced once the new one is complete on disk, or, in a folder
// where no new file can be made, rewritten in place and put back as it was
// should that fail. The file ends up with mode 0600. A path naming anything
// but a regular file, or a link that leads nowhere, is refused.
bool writeFile(const QString &path, const std::uint8_t *image, Error *error = nullptr, QString *detail = nullptr);

} // namespace tcfg
