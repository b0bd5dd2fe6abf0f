// What the exchange tests share: the emulated device's addresses and a look
// at what the device received.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "emulator/client/emulatorprocess.h"
#include "support/iproute.h"

namespace fixture
{
constexpr std::uint32_t Device = 0x7F000002; // 127.0.0.2
inline QString deviceText()
{
    return QStringLiteral("127.0.0.2");
}

// Every request the device received, in order, as "type,0,sub".
inline QStringList headers(const EmulatorProcess &emu)
{
    QStringList out;
    for (const RecordedDatagram &d : emu.record())
        if (d.bytes.size() >= 3)
            out << QStringLiteral("%1,%2,%3")
                       .arg(std::uint8_t(d.bytes[0]))
                       .arg(std::uint8_t(d.bytes[1]))
                       .arg(std::uint8_t(d.bytes[2]));
    return out;
}

// True when the bytes after `from` are all zero: requests are zero-filled.
inline bool zeroFrom(const QByteArray &bytes, int from)
{
    for (int i = from; i < bytes.size(); ++i)
        if (bytes.at(i) != 0)
            return false;
    return true;
}

} // namespace fixture
