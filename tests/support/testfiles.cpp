/*
 * Reads and writes whole files, and makes a working folder for each test inside a temporary
 * directory.
 */
#include "support/testfiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool putFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // A short write gives false, and the file is left truncated.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QString enterTestFolder(const QTemporaryDir &dir)
{
    const QString folder =
        dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QString::fromLatin1(QTest::currentDataTag()));
    // Function name and data tag are joined with no separator, so testA with row1 gives testArow1.
    if (!QDir().mkpath(folder) || !QDir::setCurrent(folder))
        return QString();
    return folder;
}
