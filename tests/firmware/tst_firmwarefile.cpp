// The firmware file reader: what it accepts, what it refuses with which
// message, and the packets and login bytes it hands to the upload.
#include <QBuffer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "exchange/firmwarefile.h"
#include "exchange/firmwareops.h"
#include "firmware/firmwarefixture.h"
#include "fuzz/entries/firmwareentries.h"

using firmware::FileError;

// Lets FileError serve as a QTest data column.
Q_DECLARE_METATYPE(FileError)

namespace
{
// Writes length big-endian into header bytes 8–11 and then recomputes the checksum, so the length
// mismatch is the file's only fault. For example, 3001 becomes 00 00 0B B9.
QByteArray withLengthField(QByteArray bytes, std::uint32_t length)
{
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = char((length >> (24 - 8 * i)) & 0xFF);
    fwfixture::setChecksum(&bytes);
    return bytes;
}
} // namespace

// Feeds byte arrays, files and devices to readFirmwareFile and checks the error it reports, its
// message, and the packets built from an accepted file.
class TestFirmwareFile : public QObject
{
    Q_OBJECT
private slots:
    void read_data();
    void read();
    void messages_data();
    void messages();
    void fromDevice();
    void packets();
    void fuzzEntryHoldsOnOddInput();
};

// packetTotal is one more than packetCount when a non-empty payload ends on a full packet: 2048
// bytes give 2 and 3, while 1 byte gives 1 and 1.
void TestFirmwareFile::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<FileError>("error");
    QTest::addColumn<int>("packetCount");
    QTest::addColumn<int>("packetTotal");

    using fwfixture::fullPackets;
    using fwfixture::makeFile;
    QTest::newRow("12 bytes, empty payload") << makeFile(0) << FileError::None << 1 << 1;
    QTest::newRow("one byte of payload") << makeFile(1) << FileError::None << 1 << 1;
    QTest::newRow("two full packets") << makeFile(2048) << FileError::None << 2 << 3;
    QTest::newRow("255 packets, the last one full") << makeFile(fullPackets(255)) << FileError::None << 255 << 256;
    QTest::newRow("255 packets, the last one byte") << makeFile(fullPackets(254) + 1) << FileError::None << 255 << 255;
    // One byte past 255 full packets needs a 256th packet, which is refused as TooManyPackets.
    QTest::newRow("256 packets") << makeFile(fullPackets(255) + 1) << FileError::TooManyPackets << 0 << 0;
    // A file exactly the size of the buffer passes the size check but still needs too many
    // packets.
    QTest::newRow("as large as the buffer")
        << makeFile(std::uint32_t(firmware::BufferSize - firmware::HeaderSize)) << FileError::TooManyPackets << 0 << 0;
    // One byte past the buffer size is 328705 bytes; the QCOMPARE pins that size.
    QByteArray oversized = makeFile(std::uint32_t(firmware::BufferSize - firmware::HeaderSize + 1));
    QCOMPARE(oversized.size(), 328705);
    QTest::newRow("328,705 bytes") << oversized << FileError::TooLarge << 0 << 0;

    // The example of a plain byte sum: 0x76 + 5 + 1 + 2 + 3 = 0x81.
    const QByteArray example = QByteArray::fromHex("760501020300008100000000");
    // The stored sum 0x0081 in bytes 6–7 matches the sum of the other header bytes, so the file is
    // accepted.
    QTest::newRow("checksum 0x0081") << example << FileError::None << 1 << 1;

    // Anything shorter than the 12-byte header is NotFirmware.
    QTest::newRow("empty file") << QByteArray() << FileError::NotFirmware << 0 << 0;
    QTest::newRow("signature only") << QByteArray::fromHex("7605") << FileError::NotFirmware << 0 << 0;
    QTest::newRow("11 bytes") << example.left(11) << FileError::NotFirmware << 0 << 0;
    QByteArray signature = makeFile(16);
    signature[1] = 0x06;
    fwfixture::setChecksum(&signature);
    // With the checksum recomputed, only the changed second signature byte is wrong, so the result
    // is NotFirmware rather than BadChecksum.
    QTest::newRow("0x76 0x06") << signature << FileError::NotFirmware << 0 << 0;
    QByteArray sum = makeFile(100);
    sum[50] = char(sum[50] + 1);
    // A payload byte is changed without recomputing the checksum, so the stored sum no longer
    // matches.
    QTest::newRow("one payload byte changed") << sum << FileError::BadChecksum << 0 << 0;
    QByteArray stated = makeFile(100);
    stated[7] = char(stated[7] ^ 1);
    // Flipping the low bit of the stored sum breaks the match from the other side.
    QTest::newRow("stated sum changed") << stated << FileError::BadChecksum << 0 << 0;
    QTest::newRow("12 bytes, length field 1") << withLengthField(makeFile(0), 1) << FileError::LengthMismatch << 0 << 0;
    // The length field must equal the payload length exactly; larger, smaller and 0xFFFFFFFF
    // values are all LengthMismatch.
    QTest::newRow("length field larger than the payload")
        << withLengthField(makeFile(3000), 3001) << FileError::LengthMismatch << 0 << 0;
    QTest::newRow("length field smaller than the payload")
        << withLengthField(makeFile(3000), 2048) << FileError::LengthMismatch << 0 << 0;
    QTest::newRow("length field 0xFFFFFFFF")
        << withLengthField(makeFile(3000), 0xFFFFFFFFu) << FileError::LengthMismatch << 0 << 0;
}

// got starts as Unreadable, so each row shows that the reader writes its error code on every path,
// including None on success.
void TestFirmwareFile::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(FileError, error);
    QFETCH(int, packetCount);
    QFETCH(int, packetTotal);

    FirmwareFile file;
    QString message;
    FileError got = FileError::Unreadable;
    const bool ok = readFirmwareFile(bytes, QStringLiteral("fw.bin"), &file, &message, &got);
    QCOMPARE(got, error);
    QCOMPARE(ok, error == FileError::None);
    QVERIFY2(ok == message.isEmpty(), "a refused file always has a message, an accepted one none");
    if (!ok) {
        QVERIFY2(file.isEmpty(), "a refused file leaves nothing behind");
        return;
    }
    // An accepted file keeps the input bytes unchanged, and its checksum agrees with
    // firmwareChecksum over the same bytes.
    QCOMPARE(file.bytes, bytes);
    QCOMPARE(file.packetCount(), packetCount);
    QCOMPARE(file.packetTotal(), packetTotal);
    QCOMPARE(file.checksum(), firmwareChecksum(bytes));
}

// The path appears in the signature, size and length messages, but not in the checksum or
// packet-count ones.
void TestFirmwareFile::messages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QByteArray sum = fwfixture::makeFile(10);
    sum[7] = char(sum[7] ^ 1);
    QTest::newRow("signature") << QByteArray::fromHex("7606")
                               << QStringLiteral("File /tmp/fw.bin\nisn't tarv's firmware file.");
    QTest::newRow("checksum") << sum << QStringLiteral("Check sum is Incorrect.");
    // 328705 'x' bytes have no signature, yet the message is the size one, so size is checked
    // before the signature.
    QTest::newRow("buffer") << QByteArray(328705, 'x')
                            << QStringLiteral(
                                   "File /tmp/fw.bin\nis too large: tarv's firmware file has at most 328704 bytes.");
    QTest::newRow("length") << withLengthField(fwfixture::makeFile(10), 11)
                            << QStringLiteral("File /tmp/fw.bin\nis damaged: its length doesn't match its header.");
    QTest::newRow("packets")
        << fwfixture::makeFile(fwfixture::fullPackets(255) + 1)
        << QStringLiteral("This firmware is too large:\nit needs 256 packets, Tarv device takes at most 255.");
}

// A null FirmwareFile pointer is accepted when only the message is wanted.
void TestFirmwareFile::messages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QString got;
    QVERIFY(!readFirmwareFile(bytes, QStringLiteral("/tmp/fw.bin"), nullptr, &got));
    QCOMPARE(got, message);
}

// Reads through the QIODevice overload: a real file on disk, an oversized buffer, an unopened
// buffer and a null device.
void TestFirmwareFile::fromDevice()
{
    // A good file through a real file.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray good = fwfixture::makeFile(5000);
    QFile out(dir.filePath(QStringLiteral("good.bin")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(good), qint64(good.size()));
    out.close();
    QFile in(out.fileName());
    QVERIFY(in.open(QIODevice::ReadOnly));
    FirmwareFile file;
    QString message;
    QVERIFY2(readFirmwareFile(&in, in.fileName(), &file, &message), qPrintable(message));
    QCOMPARE(file.bytes, good);

    // Too large: refused before anything is read.
    QByteArray big(int(firmware::BufferSize) + 1, '\0');
    QBuffer buffer(&big);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    FileError error = FileError::None;
    // The buffer's position stays 0, so the size is refused before any byte is read. The file from
    // the earlier good read stays as it was.
    QVERIFY(!readFirmwareFile(&buffer, QStringLiteral("big.bin"), &file, &message, &error));
    QCOMPARE(error, FileError::TooLarge);
    QCOMPARE(buffer.pos(), qint64(0));
    QCOMPARE(file.bytes, good);

    // Not open, and no device at all.
    QBuffer closed;
    // A device that is not open gives Unreadable with a message naming the file. A null device
    // gives Unreadable too.
    QVERIFY(!readFirmwareFile(&closed, QStringLiteral("x.bin"), &file, &message, &error));
    QCOMPARE(error, FileError::Unreadable);
    QCOMPARE(message, QStringLiteral("File x.bin\ncan't be read."));
    QVERIFY(!readFirmwareFile(static_cast<QIODevice *>(nullptr), QStringLiteral("x.bin"), &file, &message, &error));
    QCOMPARE(error, FileError::Unreadable);
}

// A 2148-byte payload splits into two full 1024-byte packets and a third of 100 bytes padded with
// 924 zeros. An index past the end gives 1024 zero bytes.
void TestFirmwareFile::packets()
{
    const std::uint8_t version[3] = {4, 200, 9};
    FirmwareFile file;
    QString message;
    const QByteArray bytes = fwfixture::makeFile(2048 + 100, version, 0x42);
    QVERIFY(readFirmwareFile(bytes, QString(), &file, &message));
    QCOMPARE(file.versionText(), QStringLiteral("4.200.9"));
    QCOMPARE(file.packetCount(), 3);
    QCOMPARE(file.packetData(0), bytes.mid(12, 1024));
    QCOMPARE(file.packetData(1), bytes.mid(1036, 1024));
    QCOMPARE(file.packetData(2), bytes.mid(2060, 100) + QByteArray(924, '\0'));
    QCOMPARE(file.packetData(3), QByteArray(1024, '\0'));
    // Model byte, version, length: file bytes 5, 2..4, 8..11.
    QCOMPARE(file.loginBytes(), QByteArray::fromHex("4204c80900000864"));

    // A firmware packet is 1029 bytes: a 5-byte head whose byte 3 holds the packet index, then
    // that packet's 1024 data bytes.
    const QByteArray p = exch::firmwarePacket(file, 1);
    QCOMPARE(p.size(), 1029);
    QCOMPARE(p.left(5), QByteArray::fromHex("0200010117"));
    QCOMPARE(p.mid(5), bytes.mid(1036, 1024));

    FirmwareFile empty;
    QVERIFY(readFirmwareFile(fwfixture::makeFile(0), QString(), &empty, &message));
    // An empty payload still yields packet 0 with 1024 zero data bytes.
    QCOMPARE(exch::firmwarePacket(empty, 0), QByteArray::fromHex("0200010017") + QByteArray(1024, '\0'));
}

void TestFirmwareFile::fuzzEntryHoldsOnOddInput()
{
    // The fuzzer's promise check names the promise the reader broke; run it
    // on the edges above and on noise around a good header.
    QRandomGenerator random(16);
    const QByteArray good = fwfixture::makeFile(3000);
    for (int i = 0; i < 2000; ++i) {
        // Each case is a prefix of a good file, 0 bytes to its full length, with up to three
        // random bytes overwritten. Half the cases get a recomputed checksum so the checks after
        // the checksum are also reached.
        QByteArray b = good.left(int(random.bounded(good.size() + 1)));
        for (int j = int(random.bounded(4)); j > 0 && !b.isEmpty(); --j)
            b[int(random.bounded(b.size()))] = char(random.bounded(256));
        if (random.bounded(2))
            fwfixture::setChecksum(&b);
        const char *broken =
            firmwareBrokenPromise(reinterpret_cast<const std::uint8_t *>(b.constData()), std::size_t(b.size()));
        // firmwareBrokenPromise returns null when the reader held every promise, otherwise text
        // naming the broken one, which becomes the failure message.
        QVERIFY2(!broken, broken);
    }
}

// Runs without a GUI application object, as the reader needs no window.
QTEST_GUILESS_MAIN(TestFirmwareFile)
#include "tst_firmwarefile.moc"
