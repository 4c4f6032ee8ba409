// The generator behind every random decision of the light model: a 48-bit
// linear congruential generator that repeats the same sequence on every platform.
#pragma once

#include <cstdint>

// Seeds the generator: the high 32 bits of the state are the bits of v, the
// low 16 bits are 0x330E.
void SeedRandom(std::int32_t v);

// The next uniform number in [0, 1); exact, with 48 significant bits.
double NextRandom();
