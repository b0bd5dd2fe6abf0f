// Runs the firmware pump with no window and checks what went to the device,
// for the upload tests that drive the pump themselves.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTest>

#include "emulator/client/emulatorprocess.h"
#include "exchange/devicelink.h"
#include "exchange/firmwareops.h"
#include "link/devicepacket.h"

namespace fwfixture
{
struct PumpRun
{
    exch::PumpStep end = exch::PumpStep::NoAck;
    int index = -1;
    int ticks = 0; // ticks that sent a packet, or ended on an answer read before the send
    int waits = 0; // ticks that sent nothing (Waiting)
    qint64 ms = 0;
};

// Ticks back to back by default: the pump's own waits are what the exchange
// owns. With a period, a tick starts no sooner than that after the one
// before, as the window's packet timer has it.
inline PumpRun pumpUntilEnd(DeviceLink &link, const FirmwareFile &file, int maxTicks, int periodMs = 0)
{
    exch::FirmwarePump pump(file);
    pump.start();
    PumpRun run;
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer sinceTick;
    while (run.ticks + run.waits < maxTicks) {
        if (run.ticks + run.waits > 0 && sinceTick.elapsed() < periodMs)
            QTest::qSleep(int(periodMs - sinceTick.elapsed()));
        sinceTick.start();
        run.end = pump.tick(link);
        ++(run.end == exch::PumpStep::Waiting ? run.waits : run.ticks);
        if (exch::pumpEnded(run.end))
            break;
    }
    run.index = pump.packetIndex();
    run.ms = clock.elapsed();
    return run;
}

// Every firmware packet went to `device`, whole and in order: each one is
// the packet in flight or the one after it, never a skip, and carries the
// file's bytes for its index.
inline QString checkPackets(const EmulatorProcess &emu, const FirmwareFile &file, const QString &device)
{
    int expected = 0;
    int count = 0;
    for (const RecordedDatagram &d : emu.requests(2, 1, packet::FirmwarePort)) {
        if (d.destination.toString() != device)
            return QStringLiteral("packet sent to %1").arg(d.destination.toString());
        if (d.bytes.size() != packet::FirmwarePacketLength)
            return QStringLiteral("packet of %1 bytes").arg(d.bytes.size());
        const int index = std::uint8_t(d.bytes[3]);
        if (count > 0 && index == ((expected + 1) & 0xFF))
            ++expected;
        else if (index != (expected & 0xFF))
            return QStringLiteral("packet %1 after packet %2").arg(index).arg(expected);
        if (d.bytes != exch::firmwarePacket(file, expected))
            return QStringLiteral("packet %1 does not carry the file's bytes").arg(expected);
        ++count;
    }
    return QString();
}

// The file's first `packets` packets as the device stores them.
inline QByteArray paddedPayload(const FirmwareFile &file, int packets)
{
    QByteArray out;
    for (int k = 0; k < packets; ++k)
        out += file.packetData(k);
    return out;
}
} // namespace fwfixture
