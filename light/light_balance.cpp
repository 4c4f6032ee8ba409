// Adding the booked light to a step's balance.
#include "light/light_balance.h"

#include <cmath>

#include "geometry/primitive.h"
#include "geometry/vector.h"
#include "light/light_tallies.h"

namespace lumvera {

// Zeroes the per-sample sums, their tallies and lost bits, and empties the per-record vectors, so
// that AddToBalance grows them again from the first record a pass strikes.
void ResetLightBalance(LightBalance& balance) {
  for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s) {
    balance.entered[s] = 0;
    balance.escaped_up[s] = 0;
    balance.entered_units[s] = 0;
    balance.escaped_up_units[s] = 0;
  }
  balance.first_hits.clear();
  balance.first_hit_units.clear();
  balance.entered_lost = 0;
  balance.escaped_up_lost = 0;
  balance.first_hit_lost.clear();
}

namespace {

// Adds to one sum of the balance: its double, its tally, or both.
void AddToSum(double& sum, TallyUnits& units, std::uint8_t& lost, std::uint8_t lost_bit,
              float amount, const LightTallies* tallies) {
  // With no tallies, or outside a counting pass, the amount goes to the double alone, and no tally
  // or lost bit is touched.
  if (tallies == nullptr || !tallies->counting) {
    sum += amount;
    return;
  }
  units += ToUnits(amount, tallies->scale);
  // The tally always takes the amount. The double is added to only while the tallies keep sums,
  // and AddKept returning true sets lost_bit, which SettleBalance reads later.
  if (tallies->keeps_sums && AddKept(sum, static_cast<double>(amount))) lost |= lost_bit;
}

}  // namespace

void AddToBalance(LightBalance& balance, const Deposit& deposit, const LightTallies* tallies) {
  // One bit per sample in the 8-bit lost masks; for example, sample 2 gives 0x04.
  const std::uint8_t sample_bit = static_cast<std::uint8_t>(1u << (deposit.sample & 7u));
  switch (deposit.record) {
    case ENTERED_RECORD:
      AddToSum(balance.entered[deposit.sample], balance.entered_units[deposit.sample],
               balance.entered_lost, sample_bit, deposit.amount, tallies);
      return;
    case ESCAPED_UP_RECORD:
      AddToSum(balance.escaped_up[deposit.sample], balance.escaped_up_units[deposit.sample],
               balance.escaped_up_lost, sample_bit, deposit.amount, tallies);
      return;
    // FIRST_HIT_RECORD, whose deposit carries the primitive's record in `sample`; its lost flag is
    // a whole byte set to 1.
    default: {
      // Sized as the records are first struck, in the merge and not the walk.
      const std::size_t record = deposit.sample;
      // All three vectors grow together so they keep one length; record 5 on empty vectors makes
      // six zeroed entries.
      if (record >= balance.first_hits.size()) {
        balance.first_hits.resize(record + 1, 0.0);
        balance.first_hit_units.resize(record + 1, 0);
        balance.first_hit_lost.resize(record + 1, 0);
      }
      AddToSum(balance.first_hits[record], balance.first_hit_units[record],
               balance.first_hit_lost[record], 1, deposit.amount, tallies);
    }
  }
}

double UnshadedFirstHits(const FieldSettings& settings, bool from_sky, const Primitive& prim) {
  // The negated comparison also returns 0 for a NaN density.
  if (from_sky || settings.rays_from_objects || !(settings.ray_density > 0)) return 0;
  const float* n = prim.normal;
  double seen = 0;  // the share of the area the beam sees, over its directions
  if (settings.light_source_count < 1) {
    // Vertical rays with no sources: |n[1]| is the cosine to the vertical, so a level leaf gives 1
    // and one tilted 60 degrees gives 0.5.
    seen = std::fabs(n[1]);
  } else {
    for (int j = 0; j < settings.light_source_count; ++j) {
      const LightSource& source = settings.light_sources[j];
      const double cosine = static_cast<double>(n[0]) * source.direction[0] +
                            static_cast<double>(n[1]) * source.direction[1] +
                            static_cast<double>(n[2]) * source.direction[2];
      // Absolute cosine, since the beam may strike either face; each source counts by its weight.
      seen += source.weight * std::fabs(cosine);
    }
  }
  double spectrum = 0;
  for (int s = 0; s < SpectrumSampleCount(settings); ++s)
    spectrum += settings.source_spectrum[s].intensity;
  // A quad is the parallelogram on its first three corners.
  const double area = ParallelogramArea(prim.vertices) / (PrimitiveCorners(prim) == 4 ? 1 : 2);
  // For example, a triangle of parallelogram area 1 gives area 0.5, and with density 100, spectrum
  // sum 1 and seen 1 the result is 50.
  return settings.ray_density * spectrum * seen * area;
}

}  // namespace lumvera
