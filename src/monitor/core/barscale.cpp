/*
 * Maps a negative dBm level's magnitude and the link quality in dB to bar lengths of 0 to 180
 * pixels, at about 1.957 pixels per dB. It then maps a length to a fixed colour or a floating hue.
 */
#include "monitor/core/barscale.h"

#include <algorithm>

namespace bars
{
namespace
{
constexpr double PixelsPerDb = double(1.957f);
}

int levelLength(int magnitude)
{
    // Magnitude 50 gives 180 - int(40 * 1.957) = 102 pixels.
    const int length = MaxLength - int((magnitude - 10) * PixelsPerDb);
    return std::clamp(length, 0, MaxLength);
}

int qualityLength(int quality)
{
    return std::clamp(int(quality * PixelsPerDb), 0, MaxLength);
}

Fixed fixedColour(int length)
{
    if (length < 15)
        return Fixed::Red;
    if (length <= 30)
        return Fixed::Yellow;
    return Fixed::Green;
}

int floatingHue(int length)
{
    return length < 40 ? length + 25 : length / 2 + 45;
}
} // namespace bars
