/*
 * Holds the checks the chaos programs share. The test object refuses to start off loopback. Login
 * takes the device's status once per row, before the first run, and judges each later run against
 * that baseline. unblocked compares two status snapshots of the same device.
 */
#include "chaosfixture.h"

#include <QtTest>

namespace chaos
{
void Program::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
}

// m_errors is fixed at construction, so any wrong digest the device logs in any later run of the
// row fails every broken() call from then on.
Login::Login(const QList<Step> &steps, const QJsonObject &start, const QString &challenge)
    : m_steps(steps), m_challenge(challenge), m_errors(start.value(QStringLiteral("errorLogCount")).toInt())
{}

QString Login::broken(const Run &run, const exch::Outcome &outcome, const QJsonObject &after) const
{
    // A challenge is 19 bytes: a digest on a shorter one is a guess.
    if (run.sent(m_steps.at(1)) && !run.of(m_steps.at(0)).value(0).carried(m_challenge, 19))
        return QStringLiteral("a digest without a challenge (%1)").arg(QLatin1String(m_steps.at(1).header));
    if (after.value(QStringLiteral("errorLogCount")).toInt() != m_errors)
        return QStringLiteral("the device was sent a wrong digest");
    // Done, Refused and NoReply carry no login rule of their own; their content is left to the
    // caller's switch.
    switch (outcome.status) {
    case exch::Status::WrongPassword:
    case exch::Status::Blocked:
        if (!loginVerdictSaid(run, outcome.status))
            return QStringLiteral("a verdict the device never said");
        break;
    case exch::Status::NotDevice:
        return QStringLiteral("the device is one");
    case exch::Status::Done:
    case exch::Status::Refused:
    case exch::Status::NoReply:
        break;
    }
    return QString();
}

// Exactly one recovery more: a run that recovered twice between the two snapshots also fails.
bool unblocked(const QJsonObject &blocked, const QJsonObject &after)
{
    return after.value(QStringLiteral("recoveries")).toInt() ==
               blocked.value(QStringLiteral("recoveries")).toInt() + 1 &&
           !after.value(QStringLiteral("blocked")).toBool();
}
} // namespace chaos
