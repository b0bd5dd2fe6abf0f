/*
 * Tests the log-page helpers and the LOG viewer dialog. Pages starts with two zero-filled page
 * buffers and writes only the records a test needs, so every other record has time zero and empty
 * text. cell and logColumn read the table back. Some slots check timeText, decodeEntry,
 * orderedEntries and pageCount directly. The viewer slots call SetData and then ShowData, and
 * check rows, caption, time zone, column widths and the empty-log note. init and cleanup start and
 * stop the dialog guard around each test.
 */
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

#include <cstring>

#include "dialogs/log.h"
#include "link/logpage.h"
#include "support/dialogwatch.h"

namespace
{
// 1 February 2006, 10:00:00 UTC on the device clock: seconds since
// 1900-01-01 00:00:00 UTC, counted with the real calendar.
constexpr quint32 Feb2006 = 3347776800u;

// Log pages as the viewer takes them: from the first record on.
struct Pages
{
    // Both buffers are zero-filled, so any record that set does not touch decodes with time zero
    // and empty text.
    QByteArray first = QByteArray(logpage::PageDataSize, '\0');
    QByteArray second = QByteArray(logpage::PageDataSize, '\0');

    // The page is chosen by the index: below EntriesPerPage it is first, otherwise second, at
    // record EntrySize * (entry % EntriesPerPage). The tests below treat entry 21 as the second
    // page's first record, so entry 22 lands one EntrySize into second. Callers keep entry below
    // MaxEntries.
    void set(int entry, quint32 time, const QByteArray &text)
    {
        QByteArray &page = entry < logpage::EntriesPerPage ? first : second;
        char *record = page.data() + logpage::EntrySize * (entry % logpage::EntriesPerPage);
        // The time is stored most significant byte first: 0x01020304 becomes the bytes 01 02 03
        // 04, which decodeRecord reads back as the same number.
        record[0] = char(time >> 24);
        record[1] = char(time >> 16);
        record[2] = char(time >> 8);
        record[3] = char(time);
        // At most TextSize bytes are copied. A shorter text leaves the rest of the record zero,
        // and a longer one is truncated.
        std::memcpy(record + 4, text.constData(), size_t(qMin(int(text.size()), logpage::TextSize)));
    }
    // These accessors give the raw unsigned-char views that decodeEntry, orderedEntries and
    // SetData take.
    const unsigned char *firstData() const { return reinterpret_cast<const unsigned char *>(first.constData()); }
    const unsigned char *secondData() const { return reinterpret_cast<const unsigned char *>(second.constData()); }
};

// A row never filled has no item, so it reads as an empty string instead of through a null
// pointer.
QString cell(const LOG &viewer, int row, int column)
{
    const QTableWidgetItem *item = viewer.tableLog->item(row, column);
    return item ? item->text() : QString();
}

// Collects the text column of every row and drops only the empty rows at the end. The 42-row table
// therefore yields just the rows ShowData filled, and an empty row between filled ones would still
// show.
QStringList logColumn(const LOG &viewer)
{
    QStringList texts;
    for (int row = 0; row < viewer.tableLog->rowCount(); ++row)
        texts.append(cell(viewer, row, 1));
    while (!texts.isEmpty() && texts.last().isEmpty())
        texts.removeLast();
    return texts;
}
} // namespace

class TestLogViewer : public QObject
{
    Q_OBJECT

private slots:
    // Each test runs with the guard watching, so a dialog that nobody expects during a test is
    // caught.
    void init() { dialogGuard.start(); }
    void cleanup() { dialogGuard.stop(); }
    void timeTexts_data();
    void timeTexts();
    void decodeRecord();
    void timeOrder();
    void secondPage();
    void pageCounts_data();
    void pageCounts();
    void viewerForm();
    void viewerCaption_data();
    void viewerCaption();
    void viewerShowsEntries();
    void viewerSwitchesZone();
    void viewerShowsWholeTexts();
    void viewerCounts_data();
    void viewerCounts();
    void viewerTakesShortArrays();
    void viewerSaysWhenEmpty();

private:
    UnexpectedDialogGuard dialogGuard;
};

// Zone 0 gives UTC and zone 1 adds one hour to clock times. Values up to 63114788 are running
// times and ignore the zone: 90061 = 86400 + 3600 + 60 + 1 gives "1 days + 1:01:01". 63114788 =
// 730 * 86400 + 42788 gives 730 days + 11:53:08. One second more is the first clock value: 730
// days after 1900-01-01, with 1900 not a leap year, is 1 January 1902 at 11:53:09.
void TestLogViewer::timeTexts_data()
{
    QTest::addColumn<quint32>("time");
    QTest::addColumn<int>("zone");
    QTest::addColumn<QString>("text");

    QTest::newRow("running time, UTC") << quint32(90061) << 0 << QStringLiteral("Sys time: 1 days + 1:01:01");
    QTest::newRow("running time, Europe") << quint32(90061) << 1 << QStringLiteral("Sys time: 1 days + 1:01:01");
    QTest::newRow("start") << quint32(0) << 1 << QStringLiteral("Sys time: 0 days + 0:00:00");
    QTest::newRow("last running time") << quint32(63114788) << 1 << QStringLiteral("Sys time: 730 days + 11:53:08");
    QTest::newRow("clock, UTC") << Feb2006 << 0 << QStringLiteral("1. 2. 2006  10:00:00");
    // The same instant as the UTC row, one hour later for zone 1: 10:00 becomes 11:00.
    QTest::newRow("clock, Europe") << Feb2006 << 1 << QStringLiteral("1. 2. 2006  11:00:00");
    // 3376596600 is Feb2006 plus 333 days and 13.5 hours, which is 31 December 2006 at 23:30 UTC.
    // The hour added for zone 1 carries the date into 2007.
    QTest::newRow("clock, Europe moves into the next year")
        << quint32(3376596600u) << 1 << QStringLiteral("1. 1. 2007  0:30:00");
    // A fixed year length drifts by days around leap days; the calendar does not.
    QTest::newRow("clock, leap day") << quint32(3287044800u) << 0 << QStringLiteral("29. 2. 2004  12:00:00");
    // 2000 is a leap year although it is a century, so 1 March follows 29 February.
    QTest::newRow("clock, after a leap century") << quint32(3160857600u) << 0 << QStringLiteral("1. 3. 2000  0:00:00");
    QTest::newRow("clock, first value") << quint32(63114789) << 0 << QStringLiteral("1. 1. 1902  11:53:09");
    QTest::newRow("clock, a summer morning") << quint32(3930019509u) << 1 << QStringLiteral("15. 7. 2024  9:05:09");
    // The counter's top value, 0xFFFFFFFF, is 6:28:15 UTC and shows as 7:28:15 in zone 1.
    QTest::newRow("clock, largest value") << quint32(0xFFFFFFFF) << 1 << QStringLiteral("7. 2. 2036  7:28:15");
}

void TestLogViewer::timeTexts()
{
    QFETCH(quint32, time);
    QFETCH(int, zone);
    QFETCH(QString, text);
    QCOMPARE(logpage::timeText(time, zone), text);
}

// Record 0 fills its whole text with 'x' and record 1 ends in the byte 0xE9. decodeEntry must keep
// all 64 characters of the first and read the second byte by byte as Latin-1, so 0xE9 becomes é.
void TestLogViewer::decodeRecord()
{
    Pages pages;
    const QByteArray full(64, 'x');
    pages.set(0, 0x01020304, full);
    pages.set(1, 7, QByteArray("caf\xe9"));
    const logpage::LogEntry whole = logpage::decodeEntry(pages.firstData());
    QCOMPARE(whole.time, quint32(0x01020304));
    QVERIFY2(whole.text == QString(64, QLatin1Char('x')), "a text without a zero byte keeps all 64 characters");
    // The second record starts exactly EntrySize bytes after the first.
    const logpage::LogEntry latin = logpage::decodeEntry(pages.firstData() + logpage::EntrySize);
    QCOMPARE(latin.text, QStringLiteral("caf\u00e9"));
}

// orderedEntries sorts by time, smallest first. Time 0 comes first here, and of the two entries
// with time 100 the later record (a3) comes before the earlier one (a1). Each entry's rank is its
// position in the result.
void TestLogViewer::timeOrder()
{
    Pages pages;
    pages.set(0, 300, "c");
    pages.set(1, 100, "a1");
    pages.set(2, 0, "empty");
    pages.set(3, 100, "a3");
    pages.set(4, 0xF0000000, "clock");
    pages.set(5, 200, "b");

    // A count of 6 takes only the first six records of the first page.
    const auto entries = logpage::orderedEntries(pages.firstData(), pages.secondData(), 6);
    QStringList texts;
    for (const auto &entry : entries)
        texts.append(entry.text);
    QVERIFY2(texts == (QStringList{QStringLiteral("empty"), QStringLiteral("a3"), QStringLiteral("a1"),
                                   QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("clock")}),
             qPrintable(texts.join(QLatin1Char(','))));
    for (int n = 0; n < entries.size(); ++n)
        QCOMPARE(int(entries[n].rank), n);
}

// Times fall as the index rises (1000 - k), so the highest index included comes first. A count of
// 21 stays on page one, 22 reaches record 21, the second page's first, and 42 reaches record 41.
void TestLogViewer::secondPage()
{
    Pages pages;
    for (int k = 0; k < logpage::MaxEntries; ++k)
        pages.set(k, quint32(1000 - k), QByteArray::number(k));
    QCOMPARE(logpage::orderedEntries(pages.firstData(), pages.secondData(), 21).size(), 21);
    const auto all = logpage::orderedEntries(pages.firstData(), pages.secondData(), 22);
    QVERIFY2(all.first().text == QStringLiteral("21"), "entry 21 is the second page's first record");
    QCOMPARE(logpage::orderedEntries(pages.firstData(), pages.secondData(), 42).first().text, QStringLiteral("41"));
}

// pageCount reads the count from byte 3 and clamps it to the 42 entries of the log. A 3-byte
// datagram has no byte 3, so its count is 0. Bytes 0 and 2 are set as in the short case.
void TestLogViewer::pageCounts_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<int>("count");
    const auto page = [](int count) {
        QByteArray d(1472, '\0');
        d[0] = 2;
        d[2] = 12;
        d[3] = char(count);
        return d;
    };
    QTest::newRow("too short to hold a count") << QByteArray("\x02\x00\x0c", 3) << 0;
    QTest::newRow("empty log") << page(0) << 0;
    QTest::newRow("one page") << page(21) << 21;
    QTest::newRow("full log") << page(42) << 42;
    QTest::newRow("one above the log") << page(43) << 42;
    QTest::newRow("largest byte") << page(255) << 42;
}

void TestLogViewer::pageCounts()
{
    QFETCH(QByteArray, datagram);
    QFETCH(int, count);
    // The datagram's first four bytes come before the records, so the first page is taken from
    // offset 4. For the 3-byte datagram that leaves an empty array.
    QCOMPARE(logpage::pageCount(datagram), count);
    // However large the count, only the page areas are read.
    const QByteArray firstPage = datagram.mid(4, logpage::EntrySize);
    // A one-record page, an empty second page and a count of 255 still give MaxEntries entries:
    // the count is clamped and missing bytes decode as zero records.
    QVERIFY2(logpage::orderedEntries(firstPage, QByteArray(), 255).size() == logpage::MaxEntries,
             "counts beyond the log are clamped to its 42 entries");
}

// A default-built viewer has 42 rows of two read-only columns, 150 and 380 pixels wide, with the
// second zone button checked. Clicking the other zone before any data has been set leaves the log
// column empty, and pushButton7 hides the dialog.
void TestLogViewer::viewerForm()
{
    LOG viewer;
    QCOMPARE(viewer.objectName(), QStringLiteral("LOG"));
    QCOMPARE(viewer.windowTitle(), QStringLiteral("Log"));
    QCOMPARE(viewer.tableLog->rowCount(), 42);
    QCOMPARE(viewer.tableLog->columnCount(), 2);
    QCOMPARE(viewer.tableLog->horizontalHeaderItem(0)->text(), QStringLiteral("Time"));
    QCOMPARE(viewer.tableLog->horizontalHeaderItem(1)->text(), QStringLiteral("Log"));
    QCOMPARE(viewer.tableLog->columnWidth(0), 150);
    QCOMPARE(viewer.tableLog->columnWidth(1), 380);
    QVERIFY2(viewer.tableLog->editTriggers() == QAbstractItemView::NoEditTriggers, "the log is read-only");
    QVERIFY2(viewer.radioButtonUT1->isChecked() && !viewer.radioButtonUT0->isChecked(), "Europe is the first zone");
    QVERIFY2(viewer.width() >= 614 && viewer.height() >= 519, "the viewer opens at least at its designed size");

    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    // Never filled: a zone click shows nothing.
    QTest::mouseClick(viewer.radioButtonUT0, Qt::LeftButton);
    QVERIFY(viewer.radioButtonUT0->isChecked());
    QVERIFY(logColumn(viewer).isEmpty());

    QTest::mouseClick(viewer.pushButton7, Qt::LeftButton);
    QVERIFY2(viewer.isHidden(), "Close hides the viewer");
}

// Kind 1 gives the success caption; 2 and every other value give the error caption.
void TestLogViewer::viewerCaption_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("success log") << 1 << QStringLiteral("Success LOG");
    QTest::newRow("error log") << 2 << QStringLiteral("Error LOG");
    QTest::newRow("any other kind") << 0 << QStringLiteral("Error LOG");
}

void TestLogViewer::viewerCaption()
{
    QFETCH(int, kind);
    QFETCH(QString, caption);
    Pages pages;
    // SetData sets the caption whatever name the viewer was built with.
    LOG viewer(nullptr, QStringLiteral("log"));
    viewer.SetData(pages.firstData(), pages.secondData(), static_cast<unsigned char>(kind));
    QCOMPARE(viewer.windowTitle(), caption);
}

// Four records are shown with a count of 4. The one with time 0 is left out and the other three
// are sorted by time, 60 before 90061 before the clock time. With the default zone the clock row
// reads 11:00.
void TestLogViewer::viewerShowsEntries()
{
    Pages pages;
    pages.set(0, Feb2006, "clock entry");
    pages.set(1, 0, "no time");
    pages.set(2, 90061, "late");
    pages.set(3, 60, "early");
    LOG viewer;
    viewer.SetData(pages.firstData(), pages.secondData(), 2);
    viewer.ShowData(4);

    QVERIFY2(logColumn(viewer) ==
                 (QStringList{QStringLiteral("early"), QStringLiteral("late"), QStringLiteral("clock entry")}),
             "entries in time order, the one without a time left out and the rows closed up");
    // 60 seconds of running time is 0 days + 0:01:00.
    QCOMPARE(cell(viewer, 0, 0), QStringLiteral("Sys time: 0 days + 0:01:00"));
    QCOMPARE(cell(viewer, 2, 0), QStringLiteral("1. 2. 2006  11:00:00"));

    // New pages replace the old rows entirely.
    Pages other;
    // A second SetData/ShowData with a count of 1 must leave only the new entry.
    other.set(0, 5, "only");
    viewer.SetData(other.firstData(), other.secondData(), 1);
    viewer.ShowData(1);
    QCOMPARE(logColumn(viewer), QStringList{QStringLiteral("only")});
}

void TestLogViewer::viewerShowsWholeTexts()
{
    // The longest running time and a text as long as an entry holds: each
    // column is wide enough for its longest text, on one line.
    Pages pages;
    // 63114788 is the longest running time, and the last record's text uses the whole TextSize.
    pages.set(0, 63114788, "early");
    pages.set(1, Feb2006, "Station 00:11:22:33:44:55 associated on channel 11");
    pages.set(2, Feb2006, QByteArray(logpage::TextSize, 'W'));
    LOG viewer;
    // A count of 2 shows only the first two records; the all-'W' text stays out until ShowData(3).
    viewer.SetData(pages.firstData(), pages.secondData(), 2);
    viewer.ShowData(2);
    // An ordinary entry: the dialog grows until both columns fit side by side.
    QVERIFY2(viewer.width() > viewer.tableLog->columnWidth(0) + viewer.tableLog->columnWidth(1),
             "the columns need a horizontal scroll bar");
    viewer.ShowData(3);
    // Widths are measured with the table's own font. Each column must be at least its widest
    // cell's advance plus 8 pixels, and never narrower than the form's 150 and 380.
    const QFontMetrics metrics(viewer.tableLog->font());
    for (int column = 0; column < 2; ++column) {
        for (int row = 0; row < 3; ++row) {
            const QString text = cell(viewer, row, column);
            QVERIFY2(viewer.tableLog->columnWidth(column) >= metrics.horizontalAdvance(text) + 8,
                     qPrintable(QStringLiteral("column %1 cuts \"%2\"").arg(column).arg(text)));
        }
    }
    QVERIFY2(viewer.tableLog->columnWidth(0) >= 150 && viewer.tableLog->columnWidth(1) >= 380,
             "never narrower than the form's columns");
}

// The clock row follows the zone buttons (11:00 for the first zone, 10:00 for UTC) while the
// running time stays the same. Switching zones keeps the texts and their order.
void TestLogViewer::viewerSwitchesZone()
{
    Pages pages;
    pages.set(0, 90061, "running");
    pages.set(1, Feb2006, "clock");
    LOG viewer;
    viewer.SetData(pages.firstData(), pages.secondData(), 1);
    viewer.ShowData(2);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QCOMPARE(cell(viewer, 1, 0), QStringLiteral("1. 2. 2006  11:00:00"));

    QTest::mouseClick(viewer.radioButtonUT0, Qt::LeftButton);
    QCOMPARE(cell(viewer, 0, 0), QStringLiteral("Sys time: 1 days + 1:01:01"));
    QCOMPARE(cell(viewer, 1, 0), QStringLiteral("1. 2. 2006  10:00:00"));
    QCOMPARE(logColumn(viewer), (QStringList{QStringLiteral("running"), QStringLiteral("clock")}));

    QTest::mouseClick(viewer.radioButtonUT1, Qt::LeftButton);
    QCOMPARE(cell(viewer, 0, 0), QStringLiteral("Sys time: 1 days + 1:01:01"));
    QCOMPARE(cell(viewer, 1, 0), QStringLiteral("1. 2. 2006  11:00:00"));
}

// Negative counts show nothing, and counts above 42 are clamped to the table's 42 rows.
void TestLogViewer::viewerCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rows");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("negative") << -3 << 0;
    QTest::newRow("first page only") << 21 << 21;
    QTest::newRow("one from the second page") << 22 << 22;
    QTest::newRow("both pages") << 42 << 42;
    QTest::newRow("above the table") << 255 << 42;
}

void TestLogViewer::viewerCounts()
{
    QFETCH(int, count);
    QFETCH(int, rows);
    Pages pages;
    for (int k = 0; k < logpage::MaxEntries; ++k)
        pages.set(k, quint32(k + 1), QByteArray::number(k));
    LOG viewer;
    viewer.SetData(pages.firstData(), pages.secondData(), 2);
    // Showing all 42 first means the second ShowData must clear the rows it no longer fills.
    viewer.ShowData(42);
    viewer.ShowData(count);
    QVERIFY2(logColumn(viewer).size() == rows, "a shorter showing leaves nothing of a longer one behind");
    // The empty-log note is hidden exactly when at least one row is shown.
    QVERIFY2(viewer.textLabelEmpty->isHidden() == (rows != 0), "the empty-log note shows exactly when no row does");
}

void TestLogViewer::viewerSaysWhenEmpty()
{
    // A count of entries that all lack a time shows no row: the viewer says
    // the log is empty, and says no more once entries come.
    Pages pages;
    // The pages are all zero, so each of the five counted entries has time 0 and none is shown.
    LOG viewer;
    viewer.SetData(pages.firstData(), pages.secondData(), 2);
    viewer.ShowData(5);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY(logColumn(viewer).isEmpty());
    QVERIFY2(viewer.textLabelEmpty->isVisible(), "an empty log is said to be empty");
    QCOMPARE(viewer.textLabelEmpty->text(), QStringLiteral("The log is empty: the device has no entries in it."));

    // Once one entry has a time, the note hides again.
    pages.set(0, 90061, "one");
    viewer.SetData(pages.firstData(), pages.secondData(), 2);
    viewer.ShowData(1);
    QCOMPARE(logColumn(viewer), QStringList{QStringLiteral("one")});
    QVERIFY(!viewer.textLabelEmpty->isVisible());
}

// First page is cut to its first record and second is empty. A count of 22 reaches past both ends,
// where records read as zero and are dropped, so "cut off" never appears.
void TestLogViewer::viewerTakesShortArrays()
{
    // Pages cut short count as zero beyond their end.
    Pages pages;
    pages.set(0, 10, "kept");
    pages.set(1, 20, "cut off");
    LOG viewer;
    viewer.SetData(pages.first.left(logpage::EntrySize), QByteArray(), 2);
    viewer.ShowData(22);
    QCOMPARE(logColumn(viewer), QStringList{QStringLiteral("kept")});
}

// QTEST_MAIN builds the application and runs each private slot in order. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestLogViewer)
#include "tst_logviewer.moc"
