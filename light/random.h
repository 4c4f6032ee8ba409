// The generator behind every random decision of the light model: a 48-bit
// linear congruential generator that repeats the same sequence on every
// platform. A scene has one sequential stream; a walk in blocks draws from a
// stream of its own, derived from the seed and the block's place in the step.
#pragma once

#include <cstdint>

namespace lumvera {

// One stream of the generator: X = (a X + c) mod 2^48.
struct RandomStream {
  std::uint64_t x;
  std::uint64_t multiplier;
  std::uint64_t addend;
  bool initialized;  // multiplier and addend set
};

// Seeds a stream: the high 32 bits of the state are the bits of v, the low 16
// bits are 0x330E. A stream never seeded starts at state 0, so that a run
// without a seed still gives the same rays every time.
void SeedRandom(RandomStream& stream, std::int32_t v);

// The next uniform number in [0, 1) of the stream; exact, with 48 significant
// bits.
double NextRandom(RandomStream& stream);

// Where a block of rays stands in the simulation: its stream depends on
// nothing else, so a block gives the same rays whichever thread (or process)
// traces it.
struct BlockKey {
  std::uint32_t step;   // simulation step of the field, from 0
  std::uint32_t run;    // run within the step, from 0
  std::uint64_t block;  // the block's global index within the run
};

// The stream of a block, derived from the last seed (0 when none was given)
// and the block's key.
RandomStream BlockStream(std::uint32_t seed, const BlockKey& key);

// The stream of ray `ray` of a block whose rays draw each from a stream of
// their own, derived from the block's stream as BlockStream made it (never
// drawn from): a ray's draws then depend on nothing but the seed, the block's
// key and the ray, so the rays of a block can be traced in any order.
RandomStream RayStream(const RandomStream& block, std::uint64_t ray);

}  // namespace lumvera
