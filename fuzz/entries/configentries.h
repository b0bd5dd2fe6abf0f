// Whole passes over the configuration codecs for any bytes, without checks
// of their own: the fuzz targets check the same steps in detail, and the
// ordinary tests run these on noise to see that nothing reads out of bounds.
#pragma once

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config/core/configfields.h"
#include "config/core/configimage.h"
#include "config/core/tcfgfile.h"

// Decodes any bytes as an image (short input padded with zeros, long input
// cut), turns every text field to text and back, and encodes the result
// again. Returns 0.
inline int fuzzConfigImage(const std::uint8_t *data, std::size_t size)
{
    using namespace configimage;
    std::uint8_t image[Size] = {};
    if (data)
        std::memcpy(image, data, std::min<std::size_t>(size, Size));
    ConfigRecord record;
    decodeImage(image, record);

    // What the editor shows, taken back as it would be stored.
    record.stationName = latin1Bytes<NameSize>(nameText(record.stationName));
    record.essid = latin1Bytes<NameSize>(nameText(record.essid));
    for (CountedText *password : {&record.snmpInfoPassword, &record.snmpRebootPassword, &record.snmpTrapPassword})
        *password = countedFromText(countedText(*password));
    for (WepKey &key : record.wepKeys)
        key = keyFromHex(keyText(key, record.wep128 == 1));
    for (Mac &mac : record.assocMacs)
        macFromText(macText(mac), mac);
    const RestartTime time = splitSeconds(record.ntpRestartSeconds);
    record.ntpRestartSeconds = joinSeconds(time.hours, time.minutes, time.seconds);

    encodeImage(record, makePasswordBlock(nameText(record.essid), serialDigits(imageSerial(image).data())), image);
    return 0;
}

// Reads any bytes as a ".tcfg" file and writes an accepted one again.
// Returns 0.
inline int fuzzTcfg(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), data ? qsizetype(size) : 0);
    std::uint8_t image[configimage::Size] = {};
    if (tcfg::decode(bytes, image))
        tcfg::encode(image, 1);
    return 0;
}
