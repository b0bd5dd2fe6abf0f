// Each write-fault place refuses writes the way a writer meets them, and
// keeps the previous file.
#include <QSaveFile>
#include <QtTest>

#include "support/writefaults.h"

using writefaults::Fault;
using writefaults::Place;

class TestWriteFaults : public QObject
{
    Q_OBJECT

private slots:
    void placesRefuseWrites_data() { Place::addRows(); }
    void placesRefuseWrites();
    void mountsStayPrivate();
};

void TestWriteFaults::placesRefuseWrites()
{
    QFETCH(int, fault);
    const QByteArray previous("previous contents\n");
    Place place(Fault(fault), QStringLiteral("tconf.ini"), previous);
    if (!place.ready())
        QSKIP(qPrintable(place.skipReason()));
    QVERIFY2(place.previousIntact(), "the place starts with the previous file");
    QVERIFY2(place.strays().isEmpty(), qPrintable(place.strays().join(QLatin1Char(' '))));

    // Written in place, the file itself refuses the bytes. (On a full file
    // system the file's own last block still has room: an in-place write
    // there may partly succeed, so it is not tried.)
    if (place.fault() != Fault::FullFileSystem) {
        QFile file(place.filePath());
        const bool written = file.open(QIODevice::WriteOnly | QIODevice::Append) &&
                             file.write(QByteArray(8192, 'n')) == 8192 && file.flush();
        QVERIFY2(!written, "writing the file in place fails");
    }
    // So does a new file beside it, as an atomic writer makes first.
    {
        QFile file(QDir(place.folder()).filePath(QStringLiteral("new.tmp")));
        const bool written = file.open(QIODevice::WriteOnly) && file.write("n", 1) == 1 && file.flush();
        QVERIFY2(!written || place.fault() == Fault::FileIsFolder, "a new file cannot take a byte");
        file.close();
        file.remove();
    }
    // And the whole-file route: a saved file replaces nothing.
    {
        QSaveFile file(place.filePath());
        const bool saved = file.open(QIODevice::WriteOnly) && file.write("new") == 3 && file.flush() && file.commit();
        QVERIFY2(!saved, "an atomic save fails");
    }
    QVERIFY2(place.previousIntact(), "the previous file is as it was");
    QVERIFY2(place.strays().isEmpty(), qPrintable(place.strays().join(QLatin1Char(' '))));
}

void TestWriteFaults::mountsStayPrivate()
{
    if (!Place::canMount())
        QSKIP("no private mount namespace (not root)");
    QString folder;
    {
        Place place(Fault::FullFileSystem, QStringLiteral("x"), "x");
        QVERIFY2(place.ready(), qPrintable(place.skipReason()));
        folder = place.folder();
        // The machine's own mount table does not list it.
        QFile host(QStringLiteral("/proc/1/mounts"));
        QVERIFY(host.open(QIODevice::ReadOnly));
        QVERIFY2(!host.readAll().contains(QFile::encodeName(folder)), "the tmpfs is seen outside the test");
        QFile own(QStringLiteral("/proc/self/mounts"));
        QVERIFY(own.open(QIODevice::ReadOnly));
        QVERIFY2(own.readAll().contains(QFile::encodeName(folder)), "the tmpfs is mounted for the test");
    }
    QVERIFY2(!QFileInfo::exists(folder), "the place is gone with its object");
}

QTEST_GUILESS_MAIN(TestWriteFaults)
#include "tst_writefaults.moc"
