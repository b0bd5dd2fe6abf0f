// The 80-byte scan-table file (".dat") as the scan-table dialog imports it.
// The reader takes a path, so each input goes through a real file.
#include "fuzzsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include "link/settingsrecord.h"

void tarvFuzzOne(const std::uint8_t *data, std::size_t size)
{
    const QString path = fuzzFile(data, size, QStringLiteral("table.dat"));
    unsigned char table[settingsfile::TableSize];
    std::memset(table, 0xA5, sizeof table);
    const TableFileStatus status = readScanTableFile(path, table);
    const bool exact = size == std::size_t(settingsfile::TableSize);
    fuzzCheck((status == TableFileStatus::Ok) == exact, "exactly 80 bytes make a table");
    if (exact)
        fuzzCheck(std::memcmp(table, data, sizeof table) == 0, "the table is the file's bytes");
    else
        for (unsigned char b : table)
            fuzzCheck(b == 0xA5, "a refused file leaves the table as it was");
}

QList<QByteArray> tarvFuzzSeeds()
{
    // Written and read back by the project's own writer.
    unsigned char table[settingsfile::TableSize] = {};
    for (int i = 0; i < 4 * 3; i += 4) {
        table[i] = 192;
        table[i + 1] = 168;
        table[i + 2] = 1;
        table[i + 3] = static_cast<unsigned char>(20 + i);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.dat"));
    QList<QByteArray> seeds;
    if (writeScanTableFile(path, table)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            seeds << file.readAll();
    }
    fuzzCheck(!seeds.isEmpty(), "the seed table can be written");
    seeds << seeds.first().left(79) << seeds.first() + QByteArray(1, '\0') << QByteArray();
    return seeds;
}
