// Counting a pass's deposits exactly, and the sums made of the counts.
#include "light/light_tallies.h"

#include <algorithm>

#include "geometry/primitive.h"
#include "geometry/trace_scene.h"
#include "light/light_balance.h"
#include "light/light_scene.h"
#include "light/ray_blocks.h"

namespace lumvera {

namespace {

// When sums are kept, each double goes to SettleSum together with its lost bit (bit s of the
// per-sample masks, or the per-record flag); otherwise every double is rebuilt from its tally.
void SettleBalance(LightBalance& balance, const LightTallies& tallies) {
  const bool keeps = tallies.keeps_sums;
  for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s) {
    const bool entered_lost = keeps && (balance.entered_lost >> s & 1u);
    const bool escaped_lost = keeps && (balance.escaped_up_lost >> s & 1u);
    if (keeps) {
      SettleSum(balance.entered[s], balance.entered_units[s], entered_lost, tallies.scale);
      SettleSum(balance.escaped_up[s], balance.escaped_up_units[s], escaped_lost, tallies.scale);
    } else {
      balance.entered[s] = FromUnits(balance.entered_units[s], tallies.scale);
      balance.escaped_up[s] = FromUnits(balance.escaped_up_units[s], tallies.scale);
    }
  }
  for (std::size_t r = 0; r < balance.first_hits.size(); ++r) {
    if (keeps) {
      SettleSum(balance.first_hits[r], balance.first_hit_units[r], balance.first_hit_lost[r] != 0,
                tallies.scale);
    } else {
      balance.first_hits[r] = FromUnits(balance.first_hit_units[r], tallies.scale);
    }
  }
}

}  // namespace

void StartTallies(LightScene& scene) {
  LightTallies& tallies = scene.tallies;
  // One record per traced primitive; `absorbed` only grows and is not cleared here, because
  // StrikeRecord overwrites a record's slots the first time that record is struck.
  const std::size_t records = scene.trace.primitives.size();
  tallies.scale = StepTallyScale(scene.settings, scene.sky);
  tallies.keeps_sums = !RaysInBlocks(scene.settings);
  tallies.samples = SpectrumSampleCount(scene.settings);
  const std::size_t size = records * static_cast<std::size_t>(tallies.samples);
  if (tallies.absorbed.size() < size) tallies.absorbed.resize(size);
  // Every record starts unstruck, with no lost bits.
  tallies.state.assign(records, 0);
  tallies.counting = true;
}

void StrikeRecord(LightTallies& tallies, std::uint32_t record, const float* intensity) {
  tallies.state[record] |= TALLY_STRUCK;
  TallyUnits* units = &tallies.absorbed[std::size_t{record} * tallies.samples];
  // The tally starts at the record's present intensity, so it ends as that value plus every
  // deposit; with 3 samples, record 2 fills slots 6 to 8.
  for (int s = 0; s < tallies.samples; ++s) units[s] = ToUnits(intensity[s], tallies.scale);
}

void FinishTallies(LightScene& scene) {
  LightTallies& tallies = scene.tallies;
  // A second call, or a call with no pass, changes nothing.
  if (!tallies.counting) return;
  tallies.counting = false;
  const std::vector<Primitive*>& records = scene.trace.primitives;
  // In record order, which reads the tallies as they lie.
  for (std::size_t r = 0; r < records.size(); ++r) {
    // Records never struck keep their intensity exactly.
    if (!(tallies.state[r] & TALLY_STRUCK)) continue;
    float* intensity = records[r]->intensity;
    const TallyUnits* units = &tallies.absorbed[r * tallies.samples];
    for (int s = 0; s < tallies.samples; ++s) {
      if (tallies.keeps_sums) {
        // Bit s of the record's state says a kept float lost an increment; SettleSum decides from
        // it whether the tally replaces that float.
        SettleSum(intensity[s], units[s], tallies.state[r] >> s & 1u, tallies.scale);
      } else {
        intensity[s] = static_cast<float>(FromUnits(units[s], tallies.scale));
      }
    }
  }
  // The balance is settled only when the scene counts one.
  if (LightBalance* balance = CountedBalance(scene)) SettleBalance(*balance, tallies);
}

}  // namespace lumvera
