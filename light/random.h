// The generator behind every random decision of the light model: a 48-bit
// linear congruential generator that repeats the same sequence on every
// platform. The process has one stream; a walk in blocks draws from a stream
// of its own, derived from the seed and the block's place in the step.
#pragma once

#include <cstdint>

// One stream of the generator: X = (a X + c) mod 2^48.
struct RandomStream {
  std::uint64_t x;
  std::uint64_t multiplier;
  std::uint64_t addend;
  bool initialized;  // multiplier and addend set
};

// The process's stream. It starts at state 0, so that a run without a seed
// still gives the same rays every time.
extern RandomStream random_stream;

// Seeds the process's stream: the high 32 bits of the state are the bits of
// v, the low 16 bits are 0x330E. The value is kept for the block streams.
void SeedRandom(std::int32_t v);

// The value of the last seed, 0 when none was given: what block streams start from.
std::uint32_t LastSeed();

// The next uniform number in [0, 1) of the stream; exact, with 48 significant
// bits.
double NextRandom(RandomStream& stream);

// The next number of the process's stream.
inline double NextRandom() { return NextRandom(random_stream); }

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
RandomStream BlockStream(const BlockKey& key);
