/*
 * Builds and recognises the three-byte frame header: makeRequest zero-fills the datagram before
 * writing it, and isMessage rejects a datagram under three bytes before reading any byte.
 */
#include "link/devicepacket.h"

namespace packet
{
QByteArray makeRequest(Header h, int length)
{
    QByteArray d(length, '\0');
    writeHeader(reinterpret_cast<unsigned char *>(d.data()), h);
    return d;
}

void writeHeader(unsigned char *buf, Header h)
{
    buf[0] = h.type;
    buf[1] = 0;
    buf[2] = h.sub;
}

bool isMessage(const unsigned char *buf, qsizetype n, Header h)
{
    return n >= 3 && buf[0] == h.type && buf[1] == 0 && buf[2] == h.sub;
}
} // namespace packet
