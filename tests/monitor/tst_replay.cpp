// Replay of a monitor log as the user drives it from the two windows: where
// the monitor window opens, the arrow keys in either window, and "Auto"
// after the window was closed. Runs inside its own network namespace
// (tests/netns-run.sh), as every test that builds the main window does.
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include "monitor_wire/monitorwirefixture.h"
#include "support/dialogwatch.h"

using namespace wire;

namespace
{
// A log of `records` records whose "TCP packets" in counters are 1000, 1001, ...
QByteArray tcpLog(int records)
{
    QByteArray out;
    for (int k = 0; k < records; ++k) {
        QByteArray r(monlog::LogRecordSize, '\0');
        r[1] = 4;
        qToBigEndian(quint32(1000 + k), r.data() + monrec::off::TcpPacketsIn);
        out += r;
    }
    return out;
}

QString tcpIn(const Monitor &m)
{
    return label(m, "textLabelMTPI");
}

// The replay controls of the main window, where the screen shows them.
QRect replayControls(const MainWindow &w)
{
    QRect r;
    for (const char *name : {"pushButtonMW9", "pushButtonMW10", "pushButtonMW11"}) {
        const QPushButton *b = button(w, name);
        r |= QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
    }
    return r;
}
} // namespace

class TestReplay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { dialogGuard.stop(); }
    void monitorOpensBesideTheControls();
    void keysPageFromEitherWindow();
    void closingStopsAuto();

private:
    // Opens a replay of a three-record log in a shown main window.
    Monitor *startReplay(MainWindow &w);

    QTemporaryDir m_dir;
    QString m_folder;
    UnexpectedDialogGuard dialogGuard;
};

void TestReplay::initTestCase()
{
    QVERIFY2(broadcastRouteIsLoopback(), "run through tests/netns-run.sh: the broadcast must stay on loopback");
    QVERIFY(m_dir.isValid());
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1920, 1080));
}

void TestReplay::init()
{
    dialogGuard.start();
    m_folder = enterTestFolder(m_dir);
    QVERIFY(!m_folder.isEmpty());
    QVERIFY(writeSettings({}));
}

Monitor *TestReplay::startReplay(MainWindow &w)
{
    const QString path = QDir(m_folder).filePath(QStringLiteral("three.log"));
    if (!putFile(path, tcpLog(3)))
        return nullptr;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return nullptr;
    chooseLog(path);
    QTest::mouseClick(button(w, "pushButtonMWM"), Qt::LeftButton);
    Monitor *m = Access::monitorWindow(w);
    if (!m || !QTest::qWaitForWindowExposed(m))
        return nullptr;
    return m;
}

void TestReplay::monitorOpensBesideTheControls()
{
    MainWindow w;
    Monitor *m = startReplay(w);
    QVERIFY(m);
    QCOMPARE(tcpIn(*m), QStringLiteral("1000"));
    const QRect screen = w.screen()->availableGeometry();
    QVERIFY2(!m->frameGeometry().intersects(replayControls(w)), "the monitor window leaves the replay buttons free");
    QVERIFY2(screen.contains(m->frameGeometry()), "and lies on the screen");

    // Closed after the user dragged it over the buttons: ">>" shows it again
    // clear of them.
    m->move(w.pos());
    QVERIFY(m->frameGeometry().intersects(replayControls(w)));
    m->close();
    QTest::mouseClick(button(w, "pushButtonMW11"), Qt::LeftButton);
    QVERIFY(m->isVisible());
    QCOMPARE(tcpIn(*m), QStringLiteral("1001"));
    QVERIFY(!m->frameGeometry().intersects(replayControls(w)));

    // A place of the user's own that leaves the buttons free is kept.
    const QPoint own = screen.topLeft();
    m->move(own);
    QVERIFY(!m->frameGeometry().intersects(replayControls(w)));
    m->close();
    QTest::mouseClick(button(w, "pushButtonMW9"), Qt::LeftButton);
    QVERIFY(m->isVisible());
    QCOMPARE(m->pos(), own);
}

void TestReplay::keysPageFromEitherWindow()
{
    MainWindow w;
    Monitor *m = startReplay(w);
    QVERIFY(m);
    QCOMPARE(tcpIn(*m), QStringLiteral("1000"));

    // The monitor window has the focus, on one of its buttons.
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m));
    auto *close = button(*m, "pushButtonMon");
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Right);
    QCOMPARE(tcpIn(*m), QStringLiteral("1001"));
    QTest::keyClick(m, Qt::Key_Right);
    QCOMPARE(tcpIn(*m), QStringLiteral("1002"));

    // The main window has the focus, on the button last clicked.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto *previous = button(w, "pushButtonMW9");
    QTest::mouseClick(previous, Qt::LeftButton);
    QCOMPARE(tcpIn(*m), QStringLiteral("1001"));
    previous->setFocus();
    QTest::keyClick(previous, Qt::Key_Left);
    QCOMPARE(tcpIn(*m), QStringLiteral("1000"));
    QTest::keyClick(button(w, "pushButtonMW10"), Qt::Key_Right);
    QCOMPARE(tcpIn(*m), QStringLiteral("1001"));
    QVERIFY2(w.isVisible() && m->isVisible(), "no key closed a window");
}

void TestReplay::closingStopsAuto()
{
    MainWindow w;
    MainWindowWidgets::find<QSpinBox>(w, "spinBoxRefr")->setValue(1);
    Monitor *m = startReplay(w);
    QVERIFY(m);
    QTest::mouseClick(button(w, "pushButtonMW10"), Qt::LeftButton);
    QCOMPARE(tcpIn(*m), QStringLiteral("1000"));
    QVERIFY(Access::replayTimer(w) != MainWindow::NoTimer);

    m->close();
    QTRY_COMPARE_WITH_TIMEOUT(Access::replayTimer(w), MainWindow::NoTimer, 2500);
    QTest::qWait(1200);
    QCOMPARE(Access::replayOffset(w), qint64(monlog::LogRecordSize));
    // ">>" goes on from the record the user saw last.
    QTest::mouseClick(button(w, "pushButtonMW11"), Qt::LeftButton);
    QVERIFY(m->isVisible());
    QCOMPARE(tcpIn(*m), QStringLiteral("1001"));
}

// The tests place windows on a screen of 1920 x 1080, a common desk size.
int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen:configfile=" TARV_REPLAY_SCREEN));
    QApplication app(argc, argv);
    TestReplay test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_replay.moc"
