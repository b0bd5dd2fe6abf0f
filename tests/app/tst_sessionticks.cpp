// The monitoring session on its own, without a main window: what becomes of
// the ticks of live monitoring and background logging that fall while the
// window is busy. In a dialog they are skipped; in a user's login waiting
// out late answers they are held and run once it ends.
#include <QElapsedTimer>
#include <QtTest>

#include "app/monitorsession.h"
#include "exchange/devicelink.h"

class TestSessionTicks : public QObject
{
    Q_OBJECT
private slots:
    void busyTicks_data();
    void busyTicks();
};

void TestSessionTicks::busyTicks_data()
{
    QTest::addColumn<bool>("lateWait");
    QTest::newRow("in a dialog: skipped") << false;
    QTest::newRow("in a wait for late answers: held") << true;
}

void TestSessionTicks::busyTicks()
{
    QFETCH(bool, lateWait);
    DeviceLink link;
    bool busy = false;
    QList<MonitorSession::Tick> ticks, held;
    MonitorSession::Window window;
    window.busy = [&busy] {
        return busy;
    };
    window.waitingLate = [&busy, lateWait] {
        return busy && lateWait;
    };
    window.tick = [&ticks](MonitorSession::Tick t) {
        ticks << t;
    };
    window.heldLogin = [&held](MonitorSession::Tick t) {
        held << t;
    };
    MonitorSession session(link, window);
    session.startRefresh(100);
    session.startBackground(150);
    QTRY_VERIFY(ticks.size() >= 2);

    // Several ticks of each timer fall in the busy time.
    busy = true;
    ticks.clear();
    QTest::qWait(700);
    QVERIFY(ticks.isEmpty());
    QVERIFY(held.isEmpty());
    busy = false;
    QTest::qWait(60);
    session.stopAll();
    if (lateWait) {
        // Each once, however many ticks fell meanwhile.
        QCOMPARE(held.count(MonitorSession::Tick::Refresh), 1);
        QCOMPARE(held.count(MonitorSession::Tick::Background), 1);
    } else {
        QVERIFY(held.isEmpty());
    }
}

QTEST_MAIN(TestSessionTicks)
#include "tst_sessionticks.moc"
