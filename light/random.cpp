// The 48-bit generator: X = (a X + c) mod 2^48, returned as X / 2^48.
#include "light/random.h"

namespace {

constexpr std::uint64_t RANDOM_MULTIPLIER = 0x5DEECE66DULL;
constexpr std::uint64_t RANDOM_ADDEND = 11;
constexpr std::uint64_t RANDOM_MASK = (std::uint64_t{1} << 48) - 1;

// The one generator of the process. The state starts at 0 so that a run
// without a seed still gives the same rays every time.
struct RandomState {
  std::uint64_t x;
  std::uint64_t multiplier;
  std::uint64_t addend;
  bool initialized;
};

RandomState random_state = {0, 0, 0, false};

}  // namespace

void SeedRandom(std::int32_t v) {
  random_state.x =
      ((static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)) << 16) | 0x330EU) & RANDOM_MASK;
  random_state.multiplier = RANDOM_MULTIPLIER;
  random_state.addend = RANDOM_ADDEND;
  random_state.initialized = true;
}

double NextRandom() {
  if (!random_state.initialized) {
    random_state.multiplier = RANDOM_MULTIPLIER;
    random_state.addend = RANDOM_ADDEND;
    random_state.initialized = true;
  }
  random_state.x = (random_state.multiplier * random_state.x + random_state.addend) & RANDOM_MASK;
  // 48 bits fit a double's fraction, so the quotient is exact.
  return static_cast<double>(random_state.x) * (1.0 / 281474976710656.0);
}
