// What the emulated device kept of a firmware upload, for the upload tests.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>

#include "emulator/client/emulatorprocess.h"

namespace fwfixture
{
// The payload the emulated device at `device` keeps from its last upload,
// or "?" when it has none.
inline QByteArray storedPayload(EmulatorProcess &emu, const QString &device)
{
    const QString reply = emu.command(QStringLiteral("fwpayload ") + device, 20000);
    return reply.startsWith(QLatin1String("ok")) ? QByteArray::fromHex(reply.mid(3).toLatin1()) : QByteArray("?");
}
} // namespace fwfixture

namespace fwfixture
{
// The firmware packets the emulated device at `device` got in its current
// session, as it got them ("0", "1", "1=" a repeat, "3!" out of order).
inline QStringList receivedPackets(EmulatorProcess &emu, const QString &device)
{
    const QString reply = emu.command(QStringLiteral("fwreceived ") + device);
    return reply.startsWith(QLatin1String("ok")) ? reply.mid(2).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                                 : QStringList{QStringLiteral("?")};
}

// Empty when the device got its packets in order, each one stored before
// the next came; else the first packet that came out of order.
inline QString firstGap(const QStringList &received)
{
    for (int i = 0; i < received.size(); ++i) {
        if (received.at(i).endsWith(QLatin1Char('!')) || received.at(i) == QLatin1String("?"))
            return QStringLiteral("packet %1 came out of order (arrival %2 of %3: %4)")
                .arg(received.at(i))
                .arg(i)
                .arg(received.size())
                .arg(received.mid(std::max(0, i - 6), 8).join(QLatin1Char(' ')));
    }
    return QString();
}
} // namespace fwfixture
