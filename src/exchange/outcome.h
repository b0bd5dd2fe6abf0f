#pragma once

#include <QByteArray>

namespace exch
{
// How a device operation ended. The window maps each to its dialog and timers.
enum class Status
{
    Done,          // the device did what was asked; data holds what it sent back
    WrongPassword, // the digest did not match
    Blocked,       // the device has locked itself; data holds its 16-byte key code
    Refused,       // the device answered, but not with what the step expects
    NoReply,       // nothing from the device within the waits
    NotDevice,     // the destination is no single device (broadcast, 0.0.0.0, ...): nothing was sent
};

struct Outcome
{
    Status status = Status::NoReply;
    QByteArray data;

    bool ok() const { return status == Status::Done; }
};
} // namespace exch
