// A monitor log file of any bytes as the replay reads it (the record count,
// one record at a time, from an open device and from a path) and as the
// writers append to it.
#include "fuzzsupport.h"

#include <QBuffer>

#include <cstring>
#include <limits>

#include "emulator/deviceimages.h"
#include "monitor/core/monitorlog.h"
#include "monitor/core/monitorrecord.h"

using monlog::LogRecordSize;

namespace
{
constexpr unsigned char Untouched = 0xA5;

bool untouched(const unsigned char *out)
{
    for (int i = 0; i < LogRecordSize; ++i)
        if (out[i] != Untouched)
            return false;
    return true;
}

// Reads record index from the device and checks the reader's promise.
void checkRead(QIODevice *device, const QByteArray &bytes, qint64 index, const QString &name)
{
    unsigned char out[LogRecordSize];
    std::memset(out, Untouched, sizeof out);
    QString error;
    const qint64 count = bytes.size() / LogRecordSize;
    const bool exists = index >= 0 && index < count;
    fuzzCheck(monlog::readRecord(device, index, out, &error, name) == exists, "exactly the whole records can be read");
    if (exists) {
        fuzzCheck(std::memcmp(out, bytes.constData() + index * LogRecordSize, LogRecordSize) == 0,
                  "a record is its 128 bytes of the file");
    } else {
        fuzzCheck(untouched(out), "a record that cannot be read leaves the output as it was");
        fuzzCheck(error.startsWith(QStringLiteral("Record ")) &&
                      error.endsWith(name + QStringLiteral("\ncan't be read.")),
                  "the message names the record and the file");
    }
}
} // namespace

void tarvFuzzOne(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const qint64 count = bytes.size() / LogRecordSize;

    // Any record number the replay could be asked for: the edges, and one
    // taken from the input.
    qint64 chosen = 0;
    std::memcpy(&chosen, data, std::min<std::size_t>(size, sizeof chosen));
    const qint64 indices[] = {
        0, count - 1, count, -1, chosen, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};

    QByteArray held = bytes; // QBuffer takes a pointer; the bytes are never copied
    QBuffer buffer(&held);
    fuzzCheck(buffer.open(QIODevice::ReadOnly), "the buffer opens");
    const QString name = QStringLiteral("buffer.log");
    for (const qint64 index : indices)
        checkRead(&buffer, bytes, index, name);

    // Through a real file, as the replay opens it.
    const QString path = fuzzFile(data, size, QStringLiteral("monitor.log"));
    QString error;
    const bool replayable = size > 0 && size % LogRecordSize == 0;
    const qint64 counted = monlog::recordCount(path, &error);
    fuzzCheck(counted == (replayable ? count : -1), "a log holds a whole number of records, at least one");
    if (!replayable)
        fuzzCheck(!error.isEmpty() && error.contains(path), "a log that cannot be replayed is told with its name");
    for (const qint64 index : {qint64(0), count - 1, chosen}) {
        unsigned char fromPath[LogRecordSize];
        std::memset(fromPath, Untouched, sizeof fromPath);
        unsigned char fromBuffer[LogRecordSize];
        std::memset(fromBuffer, Untouched, sizeof fromBuffer);
        const bool ok = monlog::readRecord(path, index, fromPath, &error);
        fuzzCheck(ok == monlog::readRecord(&buffer, index, fromBuffer, &error, name),
                  "a path and an open device read alike");
        fuzzCheck(std::memcmp(fromPath, fromBuffer, LogRecordSize) == 0,
                  "a path and an open device give the same record");
    }

    // Appending: only to a whole number of records, and the file grows by
    // exactly the record; anything else is left as it was.
    QByteArray record(LogRecordSize, '\0');
    for (int i = 0; i < LogRecordSize; ++i)
        record[i] = char(i);
    const bool appended = monlog::appendRecord(path, record, &error);
    fuzzCheck(appended == (size % LogRecordSize == 0), "a record is appended exactly to a whole number of records");
    const QByteArray after = fuzzFileBytes(path);
    fuzzCheck(after == (appended ? bytes + record : bytes), "appending adds the record or nothing");
    if (!appended)
        fuzzCheck(error == QStringLiteral("File %1\nisn't valid monitor log file.").arg(path),
                  "a file that is no log is told so");
}

QList<QByteArray> tarvFuzzSeeds()
{
    emu::DeviceFacts facts;
    facts.address = QHostAddress(QStringLiteral("192.168.1.20"));
    facts.serial = QByteArray::fromHex("544152000114");
    facts.firmware = QByteArray::fromHex("010203");
    QByteArray log;
    for (quint32 sample = 0; sample < 3; ++sample) {
        QByteArray record = emu::monitorRecord(facts, 10 + 30 * sample, sample);
        monrec::writeOverlayAddress(reinterpret_cast<unsigned char *>(record.data()), 0xC0A80114);
        log += monlog::logRecord(reinterpret_cast<const unsigned char *>(record.constData()));
    }
    return {log.left(LogRecordSize), log, log.left(2 * LogRecordSize - 1), log + QByteArray(1, '\0'), QByteArray()};
}
