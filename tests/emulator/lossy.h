// The lossy path: a device's port behind a bad link. Every datagram the
// device receives on the port may be lost before the device sees it, every
// datagram it sends from the port may be lost on the way, and each one that
// survives leaves after a delay of its own, so replies may overtake each
// other. A generator seeded by the test decides, datagram by datagram.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <random>

namespace emu
{

class LossyRules
{
public:
    // What one datagram the device sends meets.
    struct Out
    {
        bool matched = false; // some path took the datagram
        bool dropped = false;
        int delayMs = 0;
        // A path with repeat=MIN-MAX sends the datagram again that long
        // after its first copy (-1: no repeat); the repeat meets the loss on
        // its own.
        int repeatMs = -1;
        bool repeatDropped = false;
        QString note() const; // "lossy out-drop", "lossy delay 312" (0 too), "; lossy repeat 140" or "; lossy
                              // repeat-drop"; empty when no path took it
    };

    // Adds a rule for `device` (null: every device) and `port` (-1: every
    // port) from its options (seed=S required, in=P, out=P, delay=MIN-MAX,
    // repeat=MIN-MAX);
    // returns "ok lossy <id>" or "error ...".
    QString add(const void *device, int port, const QStringList &options);
    // "unlossy ID|all".
    QString remove(const QString &what);
    // "ok in=N inDropped=N out=N outDropped=N".
    QString stats(const QString &what) const;
    int size() const { return int(m_rules.size()); }

    // A datagram arrived for the device on `port`: true when it is lost.
    // Every matching rule draws once.
    bool dropIncoming(const void *device, quint16 port);
    // A datagram leaves the device from `port`. Every matching rule draws
    // twice (four times with repeat=); any of them may lose it, the delays
    // add up.
    Out outgoing(const void *device, quint16 port);

private:
    struct Rule
    {
        int id = 0;
        const void *device = nullptr;
        int port = -1;
        double inPercent = 0;
        double outPercent = 0;
        int minDelayMs = 0;
        int maxDelayMs = 0;
        int minRepeatMs = -1; // -1: no repeat
        int maxRepeatMs = -1;
        std::mt19937 random;
        int in = 0;
        int inDropped = 0;
        int out = 0;
        int outDropped = 0;

        bool matches(const void *d, quint16 p) const { return (!device || device == d) && (port < 0 || port == p); }
        bool hit(double percent);
    };
    QList<Rule> m_rules;
    int m_nextId = 1;
};

} // namespace emu
