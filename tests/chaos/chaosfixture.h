// What the chaos programs share around their tables: a test object that
// runs only inside the test network namespace, and the rules every exchange
// behind a login keeps whatever the faults.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include "chaostable.h"
#include "exchange/outcome.h"

namespace chaos
{
// The base of every chaos program's test object.
class Program : public QObject
{
    Q_OBJECT
protected slots:
    // The device traffic must stay on loopback.
    void initTestCase();
};

// An exchange behind a login (steps: the login request, then the one that
// carries the digest) keeps, whatever the faults: the digest goes out only
// after a whole challenge came, the device is sent no wrong digest (each
// counts toward its lock-out), a refused password or a block is one the
// device said, and the device is never taken for none.
class Login
{
public:
    // `start`: the device's status before the first run; `challenge`: the
    // header of the reply that carries the challenge.
    Login(const QList<Step> &steps, const QJsonObject &start, const QString &challenge = QStringLiteral("1,0,2"));

    // The first rule the run broke, or an empty text; `after`: the
    // device's status after the run.
    QString broken(const Run &run, const exch::Outcome &outcome, const QJsonObject &after) const;

private:
    QList<Step> m_steps;
    QString m_challenge;
    int m_errors = 0;
};

// The run unblocked the device: one more recovery, and no longer blocked.
bool unblocked(const QJsonObject &blocked, const QJsonObject &after);
} // namespace chaos
