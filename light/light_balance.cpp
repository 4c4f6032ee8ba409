// Adding the booked light to a step's balance.
#include "light/light_balance.h"

#include <cmath>

#include "geometry/primitive.h"
#include "geometry/vector.h"

namespace lumvera {

void ResetLightBalance(LightBalance& balance) {
  for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s) {
    balance.entered[s] = 0;
    balance.escaped_up[s] = 0;
  }
  balance.first_hits.clear();
}

void AddToBalance(LightBalance& balance, const Deposit& deposit) {
  switch (deposit.record) {
    case ENTERED_RECORD:
      balance.entered[deposit.sample] += deposit.amount;
      return;
    case ESCAPED_UP_RECORD:
      balance.escaped_up[deposit.sample] += deposit.amount;
      return;
    default: {
      // Sized as the records are first struck, in the merge and not the walk.
      std::vector<double>& hits = balance.first_hits;
      if (deposit.sample >= hits.size()) hits.resize(deposit.sample + std::size_t{1}, 0.0);
      hits[deposit.sample] += deposit.amount;
    }
  }
}

double UnshadedFirstHits(const FieldSettings& settings, bool from_sky, const Primitive& prim) {
  if (from_sky || settings.rays_from_objects || !(settings.ray_density > 0)) return 0;
  const float* n = prim.normal;
  double seen = 0;  // the share of the area the beam sees, over its directions
  if (settings.light_source_count < 1) {
    seen = std::fabs(n[1]);
  } else {
    for (int j = 0; j < settings.light_source_count; ++j) {
      const LightSource& source = settings.light_sources[j];
      const double cosine = static_cast<double>(n[0]) * source.direction[0] +
                            static_cast<double>(n[1]) * source.direction[1] +
                            static_cast<double>(n[2]) * source.direction[2];
      seen += source.weight * std::fabs(cosine);
    }
  }
  double spectrum = 0;
  for (int s = 0; s < SpectrumSampleCount(settings); ++s)
    spectrum += settings.source_spectrum[s].intensity;
  // A quad is the parallelogram on its first three corners.
  const double area = ParallelogramArea(prim.vertices) / (PrimitiveCorners(prim) == 4 ? 1 : 2);
  return settings.ray_density * spectrum * seen * area;
}

}  // namespace lumvera
