#pragma once

#include <cstdint>

// The fixed addend of the password block's scramble. A header of its own, so
// that the emulated device in tests/ decodes with the very same value.
constexpr std::uint8_t PasswordBlockAddend = 0x5A;
