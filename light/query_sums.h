// The sums of the weights a queried object's rays bring back: a float per
// spectrum sample, as the sequential stream has always kept them, and beside
// it the exact tally that takes over where the float stops growing, and that
// alone serves the blocks of threads and ranks, in any order.
#pragma once

#include <cstdint>

#include "light/exact_tally.h"
#include "model/settings.h"

namespace lumvera {

struct QuerySums {
  float kept[MAX_SPECTRUM_SAMPLES] = {};
  TallyUnits exact[MAX_SPECTRUM_SAMPLES] = {};
  std::uint8_t lost = 0;  // a bit per sample whose kept sum lost an increment
};

inline void AddRayWeight(QuerySums& sums, int sample, float weight, const TallyScale& scale) {
  if (AddKept(sums.kept[sample], weight)) sums.lost |= static_cast<std::uint8_t>(1u << sample);
  sums.exact[sample] += ToUnits(weight, scale);
}

// The sums a query's answer is made of: the kept floats while they hold
// (keeps_sums, the sequential stream), otherwise the exact tallies.
inline void SettleQuerySums(const QuerySums& sums, bool keeps_sums, const TallyScale& scale,
                            float out[MAX_SPECTRUM_SAMPLES]) {
  for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s) {
    if (!keeps_sums) {
      out[s] = static_cast<float>(FromUnits(sums.exact[s], scale));
      continue;
    }
    out[s] = sums.kept[s];
    SettleSum(out[s], sums.exact[s], (sums.lost >> s & 1u) != 0, scale);
  }
}

}  // namespace lumvera
