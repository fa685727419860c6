#pragma once

#include <QtGlobal>

// A well-mixed 64-bit value from any (splitmix64's step): seeded draws that are the same on every
// machine and in every run, for the relay's noise and the soak's cases.
inline quint64 seedMix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}
