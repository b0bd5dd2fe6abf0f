#pragma once

#include <QDateTime>

#include <cstdint>

// A device states times in one 32-bit number of seconds: up to
// RunningTimeLimit it is the time the device has been running; above it,
// the device clock, counted from 1 January 1900 00:00:00 UTC.
namespace deviceclock
{
constexpr std::uint32_t RunningTimeLimit = 63114788;

inline bool isRunningTime(std::uint32_t seconds)
{
    return seconds <= RunningTimeLimit;
}

// The device clock moved on by shiftSeconds, in UTC. Real calendar
// arithmetic: no fixed year length, no daylight saving.
QDateTime clockTime(std::uint32_t seconds, qint64 shiftSeconds);
} // namespace deviceclock
