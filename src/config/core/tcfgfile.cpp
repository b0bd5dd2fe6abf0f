#include "config/core/tcfgfile.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>

#include <cstring>

#include "config/core/configimage.h"
#include "link/safefile.h"

namespace tcfg
{
namespace
{
// The constants of the format. CounterBound must be the same wherever files
// are read and written; the filler constants only shape the noise.
constexpr int CounterBound = 250;
constexpr std::uint8_t FillerStart = 0x2D;
constexpr std::uint32_t FillerModulus = 37;
constexpr std::uint8_t FillerStep = 11;
constexpr int FillerPeriod = 7;
constexpr std::uint8_t FillerDecrement = 3;

int storedOffset(int i)
{
    return 4 + 3 * (i / 2) + (i % 2 == 0 ? 0 : 2);
}

std::uint8_t counter(int i)
{
    return static_cast<std::uint8_t>(i % (CounterBound + 1));
}

bool isPasswordByte(int i)
{
    return i >= configimage::PasswordBlockOffset &&
           i < configimage::PasswordBlockOffset + configimage::PasswordBlockSize;
}

void setError(Error *error, Error value)
{
    if (error)
        *error = value;
}

void setDetail(QString *detail, const QString &value)
{
    if (detail)
        *detail = value;
}

// The words shown after a failed open or write. Looked at only once the
// file was refused, to name what stood in its place.
QString describeFailure(const QString &path, const QString &reason, const QString &missing)
{
    switch (fileKind(path)) {
    case FileKind::Missing:
        // A link that leads nowhere is in the way, as anything but a file is.
        return danglingLink(path) ? QStringLiteral("Not a regular file") : missing;
    case FileKind::Other:
        return QStringLiteral("Not a regular file");
    case FileKind::Regular:
        break;
    }
    return reason;
}
} // namespace

QByteArray encode(const std::uint8_t *image, std::uint32_t seed)
{
    QByteArray file(FileSize, '\0');
    auto *out = reinterpret_cast<std::uint8_t *>(file.data());
    std::memcpy(out, Signature, sizeof Signature);
    QRandomGenerator random(seed);
    std::uint8_t v = FillerStart;
    for (int i = 0; i < configimage::Size; ++i) {
        const std::uint8_t byte = isPasswordByte(i) ? 0 : image[i];
        out[storedOffset(i)] = static_cast<std::uint8_t>(byte + counter(i));
        if (i % 2 == 0)
            out[storedOffset(i) + 1] = static_cast<std::uint8_t>(i - v);
        v = static_cast<std::uint8_t>(v + random.generate() % FillerModulus + FillerStep);
        if (i % FillerPeriod == 0)
            v = static_cast<std::uint8_t>(v - FillerDecrement);
    }
    return file;
}

bool decode(const QByteArray &file, std::uint8_t *image, Error *error)
{
    if (file.size() < int(sizeof Signature) || std::memcmp(file.constData(), Signature, sizeof Signature) != 0) {
        setError(error, Error::WrongSignature);
        return false;
    }
    if (file.size() != FileSize) {
        setError(error, Error::WrongSize);
        return false;
    }
    const auto *in = reinterpret_cast<const std::uint8_t *>(file.constData());
    for (int i = 0; i < configimage::Size; ++i)
        image[i] = static_cast<std::uint8_t>(in[storedOffset(i)] - counter(i));
    setError(error, Error::None);
    return true;
}

bool readFile(const QString &path, std::uint8_t *image, Error *error, QString *detail)
{
    // Only a regular file: opening a pipe or a device would wait for ever.
    QFile file;
    QString reason;
    if (!openRegularFile(file, path, QIODevice::ReadOnly, &reason)) {
        setError(error, Error::CannotOpen);
        setDetail(detail, describeFailure(path, reason, QStringLiteral("No such file")));
        return false;
    }
    // One byte more than a file may have tells an oversize file from a good one.
    const QByteArray bytes = file.read(FileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        setError(error, Error::CannotOpen);
        setDetail(detail, file.errorString());
        return false;
    }
    if (!decode(bytes, image, error)) {
        setDetail(detail, QString::number(bytes.size() > FileSize ? file.size() : bytes.size()));
        return false;
    }
    return true;
}

bool writeFile(const QString &path, const std::uint8_t *image, Error *error, QString *detail)
{
    const QByteArray bytes = encode(image, static_cast<std::uint32_t>(QDateTime::currentSecsSinceEpoch()));
    QString reason;
    // Private from the first byte on: the file holds keys and passwords.
    if (!writeWholeFile(path, bytes, &reason, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        setError(error, Error::CannotWrite);
        setDetail(detail, describeFailure(path, reason, reason));
        return false;
    }
    setError(error, Error::None);
    return true;
}
} // namespace tcfg
