/*
 * Byte-level helpers for the emulated device. They encode a password into its length byte plus up
 * to 15 Latin-1 codes, build the login digest by XOR-ing those into a 16-byte challenge and
 * hashing it with MD5, and undo the scrambled password block of a configuration write. They also
 * turn byte texts into byte arrays and back, write big-endian fields, classify IPv4 addresses and
 * read a monotonic millisecond clock.
 */
#include "emulatorbytes.h"

#include <QCryptographicHash>

#include <chrono>

namespace emu
{

Password Password::fromText(const QString &text)
{
    // The length byte keeps the full text size mod 256 while only 15 characters are stored, e.g. a
    // 20-character text gives length 20 with 15 chars; a character above U+00FF is stored as 0.
    Password p;
    p.length = static_cast<quint8>(text.size() & 0xFF);
    const int n = qMin<int>(text.size(), 15);
    p.chars.resize(n);
    for (int i = 0; i < n; ++i) {
        const ushort code = text.at(i).unicode();
        p.chars[i] = static_cast<char>(code > 255 ? 0 : code);
    }
    return p;
}

QString Password::text() const
{
    return QString::fromLatin1(chars);
}

QByteArray md5(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

QByteArray loginDigest(const QByteArray &challenge, const Password &password)
{
    // The challenge is cut or zero-padded to exactly 16 bytes; byte 0 is XOR-ed with the length,
    // bytes 1..15 with the characters in order. For "abc" only bytes 0..3 change, the rest stay as
    // in the challenge.
    QByteArray block = challenge.left(16);
    block.resize(16, '\0');
    block[0] = static_cast<char>(static_cast<quint8>(block.at(0)) ^ password.length);
    for (int i = 1; i <= 15 && i <= password.chars.size(); ++i)
        block[i] = static_cast<char>(static_cast<quint8>(block.at(i)) ^ static_cast<quint8>(password.chars.at(i - 1)));
    return md5(block);
}

Password decodePasswordBlock(const QByteArray &block, const QByteArray &serial, quint8 addend)
{
    // Bytes past the end of the block or the serial read as 0, so short inputs decode without
    // failing.
    auto byteAt = [&](const QByteArray &a, int i) {
        return i < a.size() ? static_cast<quint8>(a.at(i)) : quint8(0);
    };
    // Undoes the scramble: subtract the addend mod 256, then XOR with a serial byte. The length
    // uses serial byte 0 and character i uses serial byte i % 6, so positions 6 and 12 reuse bytes
    // 0 and 0 again.
    auto unscramble = [&](int i, int serialIndex) {
        return static_cast<quint8>(static_cast<quint8>(byteAt(block, i) - addend) ^ byteAt(serial, serialIndex));
    };
    Password p;
    p.length = unscramble(0, 0);
    // A decoded length above 15 still yields only 15 characters, but the length byte itself is
    // kept as read.
    const int n = qMin<int>(p.length, 15);
    for (int i = 1; i <= n; ++i)
        p.chars.append(static_cast<char>(unscramble(i, i % 6)));
    return p;
}

bool parseBytes(const QString &text, QByteArray *out)
{
    // On any failure `*out` is left untouched; only a fully parsed text is written back.
    QByteArray bytes;
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("hex:"))) {
        const QByteArray hex = t.mid(4).toLatin1();
        if (hex.size() % 2 != 0)
            return false;
        for (int i = 0; i < hex.size(); i += 2) {
            bool ok = false;
            const uint v = QString::fromLatin1(hex.mid(i, 2)).toUInt(&ok, 16);
            if (!ok)
                return false;
            bytes.append(static_cast<char>(v));
        }
        *out = bytes;
        return true;
    }
    // An empty text is a valid, empty byte list.
    if (t.isEmpty()) {
        *out = bytes;
        return true;
    }
    const QStringList items = t.split(QLatin1Char(','));
    for (const QString &item : items) {
        bool ok = false;
        // Base 0 lets each item use C-style prefixes such as 0x; anything above 255 is refused.
        const uint v = item.trimmed().toUInt(&ok, 0);
        if (!ok || v > 255)
            return false;
        bytes.append(static_cast<char>(v));
    }
    *out = bytes;
    return true;
}

bool parseHexExact(const QString &text, int size, QByteArray *out)
{
    QByteArray bytes;
    // Prefixing "hex:" forces the hex branch, so only digit pairs are accepted, and the count must
    // come out to exactly `size`.
    if (!parseBytes(QLatin1String("hex:") + text.trimmed(), &bytes) || bytes.size() != size)
        return false;
    *out = bytes;
    return true;
}

QString hexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString headerText(const QByteArray &datagram)
{
    QStringList parts;
    for (int i = 0; i < 3 && i < datagram.size(); ++i)
        parts << QString::number(static_cast<quint8>(datagram.at(i)));
    return parts.join(QLatin1Char(','));
}

quint32 readBe32(const QByteArray &data, int offset)
{
    quint32 v = 0;
    // The caller must supply at least offset + 4 bytes; nothing here checks the size.
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<quint8>(data.at(offset + i));
    return v;
}

void writeBe16(QByteArray &data, int offset, quint16 value)
{
    data[offset] = static_cast<char>(value >> 8);
    data[offset + 1] = static_cast<char>(value & 0xFF);
}

void writeBe32(QByteArray &data, int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        data[offset + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

void writeAddress(QByteArray &data, int offset, const QHostAddress &address)
{
    writeBe32(data, offset, plainIPv4(address).toIPv4Address());
}

QHostAddress plainIPv4(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    // Anything that has no IPv4 form is returned unchanged.
    return ok ? QHostAddress(v4) : address;
}

bool isLoopback(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok && (v4 >> 24) == 127;
}

bool isLimitedBroadcast(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok && v4 == 0xFFFFFFFFu;
}

qint64 monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace emu
