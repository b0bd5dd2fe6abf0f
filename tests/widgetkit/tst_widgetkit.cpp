/*
 * Tests the widgetkit sizing helpers against real Qt widgets, one data row per setup. The table
 * test lets fitColumns size four columns from a sample text, a header, a held cell text and a
 * fixed width. It then checks each width against font metrics and sizes a window with
 * tableWindowWidth so that no horizontal scroll bar appears. The line-edit test fixes a field at
 * addressFieldWidth and measures, through cursor rectangles, that the widest addresses are shown
 * without scrolling.
 */
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

#include "widgetkit/columnfit.h"
#include "widgetkit/fieldwidth.h"

class TestWidgetKit : public QObject
{
    Q_OBJECT

private slots:
    void columnsShowTextsWhole_data();
    void columnsShowTextsWhole();
    void addressFieldShowsWholeAddresses_data();
    void addressFieldShowsWholeAddresses();
};

void TestWidgetKit::columnsShowTextsWhole_data()
{
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("rowHeaders");
    QTest::addColumn<int>("rows");

    // Each row pairs grid and row-header visibility with a row count; three rows keep the held
    // text near the top, forty put it far below.
    QTest::newRow("grid, row numbers") << true << true << 40;
    QTest::newRow("no grid, row numbers") << false << true << 40;
    QTest::newRow("no grid, no row numbers") << false << false << 3;
}

void TestWidgetKit::columnsShowTextsWhole()
{
    // A sample text, a header, a text held by a cell and a form's width each
    // decide one column; a window as wide as asked shows all of them side
    // by side, with no horizontal scroll bar.
    QFETCH(bool, grid);
    QFETCH(bool, rowHeaders);
    QFETCH(int, rows);
    QDialog window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(11, 11, 11, 11);
    auto *table = new QTableWidget(rows, 4, &window);
    layout->addWidget(table);
    table->setShowGrid(grid);
    table->verticalHeader()->setVisible(rowHeaders);
    table->setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("A header wider than its texts"),
                                      QStringLiteral("B"), QStringLiteral("C")});
    const QString sample = QStringLiteral("49710 days + 23:59:59");
    const QString held = QString(60, QLatin1Char('W'));
    // The held text goes in the last row, so with forty rows it lies where the view has not laid
    // anything out.
    table->setItem(rows - 1, 2, new QTableWidgetItem(held));
    table->setItem(0, 3, new QTableWidgetItem(QStringLiteral("x")));

    // A nonzero entry in the last argument fixes that column's width, as the 333 checked below
    // shows; zeros leave a column to its texts.
    const int total = widgetkit::fitColumns(table, {sample}, {0, 0, 0, 333});
    const QFontMetrics cells(table->font());
    const QFontMetrics headers(table->horizontalHeader()->font());
    // Each fitted column must exceed its text's advance by at least 8 pixels.
    QVERIFY(table->columnWidth(0) >= cells.horizontalAdvance(sample) + 8);
    QVERIFY(table->columnWidth(1) >= headers.horizontalAdvance(table->horizontalHeaderItem(1)->text()) + 8);
    QVERIFY2(table->columnWidth(2) >= cells.horizontalAdvance(held) + 8, "a row the view has not laid out counts");
    QCOMPARE(table->columnWidth(3), 333);
    QCOMPARE(total, table->columnWidth(0) + table->columnWidth(1) + table->columnWidth(2) + table->columnWidth(3));

    // The window width comes from the column total plus the layout's 11-pixel margins; a scroll
    // bar maximum of 0 means nothing is hidden sideways.
    window.resize(widgetkit::tableWindowWidth(table, total, layout->contentsMargins()), 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
}

void TestWidgetKit::addressFieldShowsWholeAddresses_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("textMargin");

    // A point size of 0 keeps the field's default font.
    QTest::newRow("default font") << 0 << 0;
    QTest::newRow("large font") << 24 << 0;
    QTest::newRow("text margins") << 0 << 9;
}

void TestWidgetKit::addressFieldShowsWholeAddresses()
{
    QFETCH(int, pointSize);
    QFETCH(int, textMargin);
    QLineEdit field;
    if (pointSize > 0) {
        QFont font = field.font();
        font.setPointSize(pointSize);
        field.setFont(font);
    }
    field.setTextMargins(textMargin, 0, textMargin, 0);
    // A width passed in comes back unchanged.
    QCOMPARE(widgetkit::addressFieldWidth(&field, 1000), 1000);
    field.setFixedWidth(widgetkit::addressFieldWidth(&field));
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    for (const QString &address : {QStringLiteral("255.255.255.255"), QStringLiteral("188.188.188.188")}) {
        // When the field must scroll to show the end, the first digit is
        // cut off and the cursor's two ends lie closer than the text is wide.
        field.setText(address);
        field.setCursorPosition(0);
        // grab() renders the field, so the cursor rectangle queried next matches the text as
        // drawn.
        field.grab();
        const int start = field.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        field.setCursorPosition(int(address.size()));
        field.grab();
        const int end = field.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        // The allowance of 1 absorbs rounding between the cursor centres and the text's advance.
        QVERIFY2(end - start >= field.fontMetrics().horizontalAdvance(address) - 1, qPrintable(address));
    }
}

QTEST_MAIN(TestWidgetKit)
#include "tst_widgetkit.moc"
