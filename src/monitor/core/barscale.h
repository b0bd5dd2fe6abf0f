#pragma once

#include <cstdint>

// How long the monitor window's signal, noise and quality bars are, and in
// which colour: 180 pixels for 92 dB.
namespace bars
{
constexpr int MaxLength = 180;

// Signal and noise: the magnitude of a negative dBm level; a stronger level
// (smaller magnitude) gives a longer bar, 10 or less fills it.
int levelLength(int magnitude);
// Link quality in dB.
int qualityLength(int quality);

// Fixed colours by length: below 15 red, up to 30 yellow, above green.
enum class Fixed
{
    Red,
    Yellow,
    Green
};
Fixed fixedColour(int length);
// Floating colours: the hue for a length, 25 (empty) to 135 (full).
int floatingHue(int length);
} // namespace bars
