/*
 * Checks winplace::besideKeeping, which picks a top-left point for a window frame on the given
 * screen, beside the main window where there is room, without covering the replay buttons.
 */
#include <QtTest>

#include "monitor/core/windowplace.h"

class TestWindowPlace : public QObject
{
    Q_OBJECT

private slots:
    void besideKeeping_data();
    void besideKeeping();
};

void TestWindowPlace::besideKeeping_data()
{
    // A monitor window of 918 x 585 with its frame, placed for a main window
    // whose replay buttons are `keep`.
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("beside");
    QTest::addColumn<QRect>("keep");
    QTest::addColumn<QPoint>("at");
    const QRect mainWindow(0, 0, 740, 480);
    const QRect buttons(10, 400, 300, 40);
    // The rows show an 8-pixel gap: 740 + 8 = 748 on the right, 1000 - 918 - 8 = 74 on the left.
    QTest::newRow("right of the main window") << QRect(0, 0, 1920, 1080) << mainWindow << buttons << QPoint(748, 0);
    QTest::newRow("left of a main window on the right")
        << QRect(0, 0, 1920, 1080) << mainWindow.translated(1000, 0) << buttons.translated(1000, 0) << QPoint(74, 0);
    QTest::newRow("moved onto a narrow screen, clear of the buttons")
        << QRect(0, 0, 1280, 1024) << mainWindow << buttons << QPoint(362, 0);
    QTest::newRow("above the buttons on a short screen")
        << QRect(0, 0, 1000, 800) << mainWindow.translated(0, 300) << buttons.translated(0, 300) << QPoint(0, 107);
    QTest::newRow("a second screen to the right") << QRect(1920, 0, 1280, 1024) << mainWindow.translated(1920, 0)
                                                  << buttons.translated(1920, 0) << QPoint(1920 + 362, 0);
}

void TestWindowPlace::besideKeeping()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, beside);
    QFETCH(QRect, keep);
    QFETCH(QPoint, at);
    const QSize frame(918, 585);
    const QPoint placed = winplace::besideKeeping(frame, keep, beside, screen);
    QCOMPARE(placed, at);
    QVERIFY2(screen.contains(QRect(placed, frame)), "on the screen");
    QVERIFY2(!QRect(placed, frame).intersects(keep), "the buttons stay in sight");
}

QTEST_APPLESS_MAIN(TestWindowPlace)
#include "tst_windowplace.moc"
