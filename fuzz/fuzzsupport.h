// What every fuzz target provides: the check of one input, and the seed
// inputs made by the project's own encoders. fuzzsupport.cpp holds the
// libFuzzer entry points around them (timing, writing the seeds).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

// Runs one input through the decoder. A fault is anything the sanitizers
// see, or a broken promise of the decoder, which the target reports with
// fuzzCheck.
void tarvFuzzOne(const std::uint8_t *data, std::size_t size);

// A few well-formed inputs (and near misses) for libFuzzer to start from.
QList<QByteArray> tarvFuzzSeeds();

// The input as a QByteArray without a copy: a read past its end is a read
// past libFuzzer's own buffer, which the address sanitizer catches.
inline QByteArray fuzzBytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Stops the run with a message when a decoder breaks what it promises.
void fuzzCheck(bool condition, const char *what);

// For a reader that takes a path: the input written whole to a file of the
// given name in a folder of the run's own, which is emptied first. The same
// name gives the same path on every input.
QString fuzzFile(const std::uint8_t *data, std::size_t size, const QString &name);

// The bytes of the file at path now (empty when it cannot be read).
QByteArray fuzzFileBytes(const QString &path);
