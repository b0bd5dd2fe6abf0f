// What the firmware reader promises for any bytes, as one call that names
// the first promise broken: the fuzz target stops on it, an ordinary test
// fails with it.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "exchange/firmwarefile.h"

// Runs the reader over arbitrary bytes. Null when it kept its promises: a
// refusal says why, and an accepted file fits the buffer and the packet
// count, with every packet whole and 8 login bytes.
inline const char *firmwareBrokenPromise(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    FirmwareFile file;
    QString message;
    if (!readFirmwareFile(bytes, QStringLiteral("fuzz.bin"), &file, &message))
        return message.isEmpty() ? "a refused file has a message" : nullptr;
    if (file.bytes.size() > firmware::BufferSize)
        return "an accepted file fits the buffer";
    if (file.packetCount() < 1 || file.packetCount() > firmware::MaxPackets)
        return "an accepted file has 1 to MaxPackets packets";
    if (file.loginBytes().size() != 8)
        return "the login carries 8 bytes";
    for (int k = 0; k < file.packetCount(); ++k)
        if (file.packetData(k).size() != firmware::PacketDataSize)
            return "every packet is whole";
    return nullptr;
}
