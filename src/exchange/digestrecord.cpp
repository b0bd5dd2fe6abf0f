/*
 * Keeps, for each device address, a count of digests the device may have refused. sent counts each
 * digest as it goes. noteVerdict keeps the count on a refusal and clears it on an acceptance.
 * maySend then holds back the digest that could lock the device, unless an Allowance has set the
 * device's allowed flag.
 */
#include "exchange/digestrecord.h"

#include "link/devicepacket.h"

namespace exch
{
bool DigestRecord::maySend(std::uint32_t device) const
{
    const Count count = m_devices.value(device);
    // With DeviceLockDigests at 3, counts 0 and 1 may send. At 2 the next digest could be the
    // third wrong one, so only a user's yes lets it go.
    return count.inARow < DeviceLockDigests - 1 || count.allowed;
}

void DigestRecord::sent(std::uint32_t device)
{
    Count &count = m_devices[device];
    ++count.inARow;
    count.lastRefused = false;
    count.allowed = false;
}

bool DigestRecord::acceptsDigest(const QByteArray &reply)
{
    if (reply.size() < packet::DataOffset || packet::byteAt(reply, 1) != 0)
        return false;
    const int type = packet::byteAt(reply, 0);
    const int sub = packet::byteAt(reply, 2);
    // LoginAccepted and DefaultsDone; NewConfigAccepted and the firmware login's answers.
    if (type == packet::LoginAccepted.type)
        return sub == packet::LoginAccepted.sub || sub == packet::NewConfigAccepted.sub;
    // Both pages of both logs.
    if (type == packet::LogRequest.type)
        for (const std::uint8_t log : {packet::ErrorLogRequest.sub, packet::SuccessLogRequest.sub})
            if (sub == log || sub == log + packet::LogPageOffset)
                return true;
    return false;
}

bool DigestRecord::noteVerdict(std::uint32_t device, const QByteArray &reply)
{
    if (packet::isMessage(reply, packet::WrongPassword) || packet::isMessage(reply, packet::DeviceBlocked))
        refused(device);
    else if (acceptsDigest(reply))
        accepted(device);
    else
        return false;
    return true;
}

void DigestRecord::answeredOtherwise(std::uint32_t device)
{
    const auto it = m_devices.find(device);
    // Only a counted digest is taken back. An unknown device or a zero count is left alone, so the
    // count never goes below zero.
    if (it != m_devices.end() && it->inARow > 0)
        --it->inARow;
}
} // namespace exch
