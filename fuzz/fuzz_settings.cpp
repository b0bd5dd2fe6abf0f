// The settings file ("tconf.ini") as the main window and the preferences
// dialog read it: from bytes and from an open file.
#include "fuzzsupport.h"

#include <QBuffer>

#include "link/settingsrecord.h"

// Checks that decoding the settings bytes and reading them through an open device agree, and that
// a valid record comes back unchanged after it is encoded and decoded again.
void tarvFuzzOne(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    SettingsRecord decoded;
    const bool valid = decodeSettingsRecord(bytes, decoded);
    // Validity depends on length alone: any input of at least settingsfile::MinimumSize bytes must
    // decode, and any shorter one must not.
    fuzzCheck(valid == (size >= std::size_t(settingsfile::MinimumSize)), "valid exactly from 88 bytes on");

    // QBuffer works on a pointer to a non-const array, so a copy is kept alive for as long as the
    // buffer is used.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    SettingsRecord read;
    fuzzCheck(readSettingsRecord(&buffer, read) == valid, "reading a file agrees with decoding its bytes");
    // Every check below compares decoded records, so an input that does not decode ends here.
    if (!valid)
        return;
    fuzzCheck(read == decoded, "reading a file gives the record its bytes decode to");
    fuzzCheck(decoded.backgroundIntervalMs() >= 1000, "the background interval is at least a second");
    // What the preferences dialog would write back reads the same.
    SettingsRecord again;
    fuzzCheck(decodeSettingsRecord(encodeSettingsRecord(decoded), again) && again == decoded, "decode(encode(x)) == x");
}

QList<QByteArray> tarvFuzzSeeds()
{
    SettingsRecord record = SettingsRecord::preferencesDefaults();
    record.bgMonitoring = 1;
    record.saveInterval = 360;
    for (int i = 0; i < settingsfile::TableSize; ++i)
        record.ScanIpTable[i] = static_cast<unsigned char>(i % 4 == 0 ? 192 : i);
    // Encoded before logFileName is changed, so only the last seed carries a name of
    // settingsfile::MaxNameLength characters.
    const QByteArray full = encodeSettingsRecord(record);
    record.logFileName = QString(settingsfile::MaxNameLength, QLatin1Char('L'));
    // The two cut copies sit three bytes above and one byte below MinimumSize, one on each side of
    // the validity edge.
    return {encodeSettingsRecord(SettingsRecord::defaultFile()), full, full.left(settingsfile::MinimumSize + 3),
            full.left(settingsfile::MinimumSize - 1), encodeSettingsRecord(record)};
}
