// Adding the booked light to a step's balance.
#include "light/light_balance.h"

#include <cmath>

#include "geometry/primitive.h"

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

namespace {

double PrimitiveArea(const Primitive& prim) {
  const float* v = prim.vertices;
  double u[3], w[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = static_cast<double>(v[3 + k]) - v[k];
    w[k] = static_cast<double>(v[6 + k]) - v[k];
  }
  const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                       u[0] * w[1] - u[1] * w[0]};
  const double twice = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A quad is the parallelogram on its first three corners.
  return PrimitiveCorners(prim) == 4 ? twice : twice / 2;
}

}  // namespace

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
  return settings.ray_density * spectrum * seen * PrimitiveArea(prim);
}
