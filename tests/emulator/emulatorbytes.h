// Byte helpers of the emulated device: digests, password block, byte texts.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>

namespace emu
{

// The password as the device keeps it: the length byte that enters the
// digest and up to 15 Latin-1 codes (0 where a character has none).
struct Password
{
    quint8 length = 0;
    QByteArray chars;

    static Password fromText(const QString &text);
    QString text() const;
    bool operator==(const Password &other) const { return length == other.length && chars == other.chars; }
};

QByteArray md5(const QByteArray &data);

// Digest of a 16-byte challenge and a password, as the tool computes it.
QByteArray loginDigest(const QByteArray &challenge, const Password &password);

// Reads the 16-byte password block of a configuration write back into a
// password, with the device's six serial bytes and the scramble addend.
Password decodePasswordBlock(const QByteArray &block, const QByteArray &serial, quint8 addend);

// "1,0,6", "0x76,5,23" or "hex:010006": the bytes; false on any bad item.
bool parseBytes(const QString &text, QByteArray *out);
// Exactly `size` bytes written as 2*size hexadecimal digits.
bool parseHexExact(const QString &text, int size, QByteArray *out);
QString hexText(const QByteArray &bytes);
// Bytes 0..2 as "a,b,c" (fewer when the datagram is shorter).
QString headerText(const QByteArray &datagram);

quint32 readBe32(const QByteArray &data, int offset);
void writeBe16(QByteArray &data, int offset, quint16 value);
void writeBe32(QByteArray &data, int offset, quint32 value);
void writeAddress(QByteArray &data, int offset, const QHostAddress &address);

// Senders show up IPv4-mapped; this gives the plain IPv4 address.
QHostAddress plainIPv4(const QHostAddress &address);
bool isLoopback(const QHostAddress &address);
bool isLimitedBroadcast(const QHostAddress &address);

// CLOCK_MONOTONIC in milliseconds, comparable across processes.
qint64 monotonicMs();

} // namespace emu
