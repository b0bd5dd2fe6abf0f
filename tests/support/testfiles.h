#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// Files for tests: whole-file reads and writes, the area's fixtures and a
// working folder of each test's own.

// The whole file, or an empty array when it cannot be read.
QByteArray fileBytes(const QString &path);

// Creates or replaces path with exactly data.
bool putFile(const QString &path, const QByteArray &data);

#ifdef TARV_FIXTURES
// A fixture of the test area (TARV_FIXTURES is its fixtures folder).
inline QString fixture(const char *name)
{
    return QStringLiteral(TARV_FIXTURES "/") + QLatin1String(name);
}

// A writable copy of a fixture at to, replacing what was there.
inline bool copyFixture(const char *name, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(fixture(name), to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}
#endif

// Makes a folder inside dir named after the running test function and data
// row, and makes it the working directory, so that each test starts without
// the files of the others. Returns its path, or an empty string.
QString enterTestFolder(const QTemporaryDir &dir);
