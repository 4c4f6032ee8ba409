// Where a step's light goes besides what the primitives absorb: the light
// that entered the domain, the light that left it through the top, and each
// primitive's first hits of the beam. Counted only when a caller asks; the
// walk books them as deposits on records past the primitives', so that they
// are added in the same fixed order as the absorbed light.
#pragma once

#include <cstdint>
#include <vector>

#include "light/exact_tally.h"
#include "light/walk_context.h"
#include "model/settings.h"

namespace lumvera {

// Records of the booked deposits; a first hit names its primitive's record
// in the deposit's sample.
constexpr std::uint32_t FIRST_HIT_RECORD = 0xFFFFFFFDu;
constexpr std::uint32_t ESCAPED_UP_RECORD = 0xFFFFFFFEu;
constexpr std::uint32_t ENTERED_RECORD = 0xFFFFFFFFu;
static_assert(FIRST_HIT_RECORD == FIRST_BALANCE_RECORD);

struct LightBalance {
  // Per spectrum sample: the weights of the rays that started in the domain,
  // and of those that left it through the top face.
  double entered[MAX_SPECTRUM_SAMPLES];
  double escaped_up[MAX_SPECTRUM_SAMPLES];
  // Per record: the weight, summed over the carried samples, that rays
  // brought to it at their first interaction.
  std::vector<double> first_hits;
  // The same sums as exact tallies (light/light_tallies.h), of which the
  // doubles are made, or beside which they are kept: then a bit per sample,
  // or a flag per record, tells of an increment a double lost.
  TallyUnits entered_units[MAX_SPECTRUM_SAMPLES];
  TallyUnits escaped_up_units[MAX_SPECTRUM_SAMPLES];
  std::vector<TallyUnits> first_hit_units;
  std::uint8_t entered_lost;
  std::uint8_t escaped_up_lost;
  std::vector<std::uint8_t> first_hit_lost;
};

void ResetLightBalance(LightBalance& balance);

struct LightTallies;

// Adds a booked deposit, one whose record is FIRST_BALANCE_RECORD or past it:
// to the doubles alone without tallies, to the tallies while they count (and
// to the doubles beside them when they keep their sums).
void AddToBalance(LightBalance& balance, const Deposit& deposit, const LightTallies* tallies);

// Books the weights a ray carries, per carried sample, on one of the
// per-sample records.
inline void BookCarried(WalkContext& walk, std::uint32_t record, const std::int32_t sample,
                        const float* weights, int carried) {
  if (carried == 1) {
    walk.deposits.push_back({record, static_cast<std::uint32_t>(sample), weights[0]});
    return;
  }
  for (int s = 0; s < carried; ++s)
    walk.deposits.push_back({record, static_cast<std::uint32_t>(s), weights[s]});
}

struct Primitive;

// The weight a primitive's first hits would come to in one run with nothing
// above it, when the step's light is a beam (vertical rays or light
// sources): the beam's weight per unit of area across it, the ray density
// times the sum of the source spectrum, over the primitive's area as the
// beam's directions see it. from_sky: the step draws its directions from a
// sky, which is no beam; 0 then.
double UnshadedFirstHits(const FieldSettings& settings, bool from_sky, const Primitive& prim);

}  // namespace lumvera
