/*
 * Converts between dotted address text, the four address bytes and the 32-bit number, and turns
 * bytes into hex text and back. parseIp cuts the text into four fields by position, each at most
 * four characters long. convertField then accepts a field only if it holds blanks, an optional
 * plus and decimal digits. The NUL that charAt returns past the end is what stops the last field,
 * and it is also what makes a cut-short text fail.
 */
#include "link/addresstext.h"

#include "link/devicepacket.h"

namespace
{
QChar charAt(const QString &text, int pos)
{
    return pos < text.size() ? text.at(pos) : QChar(0);
}

bool isBlank(QChar c)
{
    // Leading and trailing white space of a field, as a C number parser sees it.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

// Optional blanks, an optional '+', one or more digits, optional blanks, and
// nothing else. An end mark taken into the field is not blank.
bool convertField(const QString &field, int &value)
{
    int i = 0;
    const int n = int(field.size());
    while (i < n && isBlank(field.at(i)))
        ++i;
    if (i < n && field.at(i) == QLatin1Char('+'))
        ++i;
    int digits = 0;
    int v = 0;
    // At most four characters reach this loop, so v stays below 10000 and cannot overflow.
    while (i < n && field.at(i) >= QLatin1Char('0') && field.at(i) <= QLatin1Char('9')) {
        v = v * 10 + (field.at(i).unicode() - '0');
        ++digits;
        ++i;
    }
    while (i < n && isBlank(field.at(i)))
        ++i;
    if (digits == 0 || i != n)
        return false;
    value = v;
    return true;
}
} // namespace

bool parseIp(const QString &text, unsigned char out[4])
{
    int values[4] = {};
    int pos = 0;
    for (int f = 0; f < 4; ++f) {
        QString field;
        if (f < 3) {
            // When the text ends early, NULs are appended until the field holds four characters,
            // and convertField rejects it. For example, "1.2" fails in its third field.
            while (charAt(text, pos) != QLatin1Char('.') && field.size() < 4) {
                field.append(charAt(text, pos));
                ++pos;
            }
            ++pos; // the dot, or whatever follows four characters
        } else {
            while (charAt(text, pos) != QChar(0) && field.size() < 4) {
                field.append(charAt(text, pos));
                ++pos;
            }
        }
        // The limit is checked per field: "1234.0.0.1" reads "1234" as its first field and fails
        // because 1234 > 255.
        if (!convertField(field, values[f]) || values[f] > 255)
            return false;
    }
    for (int f = 0; f < 4; ++f)
        out[f] = static_cast<unsigned char>(values[f]);
    return true;
}

void IPtoBytes(std::uint32_t address, unsigned char out[4])
{
    packet::writeBe32(out, address);
}

std::uint32_t BytesToIP(const unsigned char in[4])
{
    return packet::readBe32(in);
}

bool isDeviceAddress(std::uint32_t address)
{
    const std::uint32_t first = address >> 24;
    return first != 0 && first < 224;
}

QString addressText(const unsigned char bytes[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

QString addressText(std::uint32_t address)
{
    unsigned char b[4];
    IPtoBytes(address, b);
    return addressText(b);
}

QString hexText(const unsigned char *bytes, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    QString s;
    s.reserve(count * 2);
    for (int i = 0; i < count; ++i) {
        // The high nibble comes first, so 0xA5 gives "A5".
        s.append(QLatin1Char(digits[bytes[i] >> 4]));
        s.append(QLatin1Char(digits[bytes[i] & 15]));
    }
    return s;
}

namespace
{
int hexValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return 0;
}
} // namespace

void recoveryCode(const QString &sequence, unsigned char out[16])
{
    for (int i = 0; i < 16; ++i) {
        const int h = hexValue(charAt(sequence, 2 * i));
        const int l = hexValue(charAt(sequence, 2 * i + 1));
        // Characters 2i and 2i+1 form byte i; for example, "0f" gives 0 × 16 + 15 = 15.
        out[i] = static_cast<unsigned char>(h * 16 + l);
    }
}
