// The exact tallies of a scene's light while its rays are shot: each record's
// absorbed light and, beside the balance's sums, the step's light balance.
// Rays in blocks add only to them, in any order, and the primitives' and the
// balance's sums are made of them once the rays are in. The one sequential
// stream keeps its floating sums as they always were, adds to these beside
// them, and answers from them only the sums that saturated.
#pragma once

#include <cstdint>
#include <vector>

#include "light/exact_tally.h"
#include "model/settings.h"

namespace lumvera {

struct LightScene;
struct TraceScene;

struct LightTallies {
  // Set between StartTallies and FinishTallies: deposits are counted here.
  bool counting = false;
  // The floating sums are kept as the deposits arrive (the sequential
  // stream); otherwise they are made of the tallies at the end.
  bool keeps_sums = false;
  TallyScale scale = {};
  int samples = 0;  // the spectrum samples of the light model
  // Per record and spectrum sample, `samples` per record: the
  // record's `intensity` as the pass began plus every deposit since. Set
  // when the record is first struck, so that a pass costs what it strikes.
  std::vector<TallyUnits> absorbed;
  // Per record: TALLY_STRUCK once struck, and a bit per sample below it when
  // its kept `intensity` lost an increment.
  std::vector<std::uint8_t> state;
};

constexpr std::uint8_t TALLY_STRUCK = 0x80;

// Starts counting the deposits of a pass of rays on the scene's tracing
// structure (built), from each record's present `intensity`.
void StartTallies(LightScene& scene);

// Ends the count: a pass in blocks gives every struck record the
// `intensity` of its tally and the balance its sums; the sequential stream
// replaces only the sums that saturated.
void FinishTallies(LightScene& scene);

// The tallies of a record struck for the first time: its `intensity` so far.
void StrikeRecord(LightTallies& tallies, std::uint32_t record, const float* intensity);

// Adds an absorbed amount to a record's tally, and to its kept sum when the
// tallies keep them.
inline void TallyAbsorbed(LightTallies& tallies, std::uint32_t record, std::uint32_t sample,
                          float amount, float* intensity) {
  std::uint8_t& state = tallies.state[record];
  if (!(state & TALLY_STRUCK)) [[unlikely]]
    StrikeRecord(tallies, record, intensity);
  tallies.absorbed[std::size_t{record} * tallies.samples + sample] +=
      ToUnits(amount, tallies.scale);
  if (tallies.keeps_sums && AddKept(intensity[sample], amount))
    state |= static_cast<std::uint8_t>(1u << sample);
}

}  // namespace lumvera
