/*
 * Builds byte arrays from integer lists and reads big-endian numbers back from them.
 */
#include "support/bytes.h"

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

quint32 be32(const QByteArray &b, int at)
{
    // Going through quint8 first keeps bytes above 0x7f from sign-extending.
    return quint32(quint8(b.at(at))) << 24 | quint32(quint8(b.at(at + 1))) << 16 | quint32(quint8(b.at(at + 2))) << 8 |
           quint32(quint8(b.at(at + 3)));
}
