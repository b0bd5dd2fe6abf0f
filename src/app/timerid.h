#pragma once

#include <QObject>

// A QObject timer kept as its identifier, or NoTimer when it does not run.
namespace timerid
{
constexpr int NoTimer = -10;

inline void stop(QObject &owner, int &id)
{
    if (id != NoTimer)
        owner.killTimer(id);
    id = NoTimer;
}

inline void restart(QObject &owner, int &id, int ms)
{
    stop(owner, id);
    id = owner.startTimer(ms);
}
} // namespace timerid
