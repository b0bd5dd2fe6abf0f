// What the emulated device kept of a firmware upload, for the upload tests.
#pragma once

#include <QByteArray>
#include <QString>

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
