// The 48-bit generator: X = (a X + c) mod 2^48, returned as X / 2^48, and the
// derivation of a block's stream from the seed.
#include "light/random.h"

namespace lumvera {

namespace {

constexpr std::uint64_t RANDOM_MULTIPLIER = 0x5DEECE66DULL;
constexpr std::uint64_t RANDOM_ADDEND = 11;
constexpr std::uint64_t RANDOM_MASK = (std::uint64_t{1} << 48) - 1;

// A 64-bit mixing step (SplitMix64's finaliser): every input bit reaches
// every output bit, so neighbouring blocks get unrelated streams.
std::uint64_t Mix(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

void SeedRandom(RandomStream& stream, std::int32_t v) {
  stream.x =
      ((static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)) << 16) | 0x330EU) & RANDOM_MASK;
  stream.multiplier = RANDOM_MULTIPLIER;
  stream.addend = RANDOM_ADDEND;
  stream.initialized = true;
}

double NextRandom(RandomStream& stream) {
  if (!stream.initialized) {
    stream.multiplier = RANDOM_MULTIPLIER;
    stream.addend = RANDOM_ADDEND;
    stream.initialized = true;
  }
  stream.x = (stream.multiplier * stream.x + stream.addend) & RANDOM_MASK;
  // 48 bits fit a double's fraction, so the quotient is exact.
  return static_cast<double>(stream.x) * (1.0 / 281474976710656.0);
}

RandomStream BlockStream(std::uint32_t seed, const BlockKey& key) {
  std::uint64_t h = Mix(seed);
  h = Mix(h ^ key.step);
  h = Mix(h ^ key.run);
  h = Mix(h ^ key.block);
  return RandomStream{h & RANDOM_MASK, RANDOM_MULTIPLIER, RANDOM_ADDEND, true};
}

RandomStream RayStream(const RandomStream& block, std::uint64_t ray) {
  const std::uint64_t h = Mix(block.x ^ Mix(ray));
  return RandomStream{h & RANDOM_MASK, RANDOM_MULTIPLIER, RANDOM_ADDEND, true};
}

}  // namespace lumvera
