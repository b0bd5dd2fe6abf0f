#pragma once

#include <QString>

#include <cstdint>

namespace monrec
{
// The average byte rate of one direction (in or out) over the records of one
// device shown in one window: an exponential average with weight one half,
// kept in single precision.
class RateMeter
{
public:
    struct Reading
    {
        bool known = false; // false: show "Unknown", keep the unit label
        QString value;
        QString unit;
    };

    // total: the direction's byte counters summed; upTime: the device's own
    // up time in the record (seconds); seconds: the time since the previous
    // record as the caller counts it. The bytes are divided by the device's
    // up-time difference when it went on, since a missed refresh or a log
    // of background records makes the caller's count wrong; by `seconds`
    // only when the up time tells nothing.
    Reading update(std::uint32_t total, std::uint32_t upTime, int seconds);
    // Forget the previous total and the average (a new device).
    void reset();

    float average() const { return avg; }

private:
    qint64 previous = -1;
    std::uint32_t previousUpTime = 0;
    float avg = 0.0f;
};

// A rate in bits per second as value and unit: "992" "bit/s",
// "1.000" "kbit/s", "1.600" "Mbit/s".
RateMeter::Reading rateReading(float bitsPerSecond);
} // namespace monrec
