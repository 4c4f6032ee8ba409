// The surface interaction: absorption at the struck side, Russian roulette,
// the depth limit, and the reflected or transmitted ray drawn from its lobe.
#include "light/scatter.h"

#include <cmath>
#include <cstdio>

#include "geometry/primitive.h"
#include "light/random.h"
#include "light/walk_context.h"
#include "model/angles.h"
#include "model/message.h"

namespace lumvera {

namespace {

// Blinn and Phong redraw until the direction lies on the wanted side of the
// surface; the lobe always puts about half of its directions there, so this
// bound is only reached when rounding keeps every draw on the plane itself.
constexpr int MAX_LOBE_ATTEMPTS = 1000;

bool TraceOn(const FieldSettings& settings) { return settings.verbose == 2; }

// cos between the incoming ray and the normal; positive on the front side.
float IncidentCos(const Ray& ray, const float norm[3]) {
  return -(norm[0] * ray.dir[0] + norm[1] * ray.dir[1] + norm[2] * ray.dir[2]);
}

// Counts the hit and reports it; returns the side struck (0 front, 1 back).
int StrikeSide(WalkContext& walk, float cos_in, std::int32_t depth) {
  int side = cos_in > 0 ? 0 : 1;
  ++walk.hits;
  if (TraceOn(*walk.settings)) {
    LumveraMessage(*walk.messages, MessageLevel::TRACE, "hit at depth %d\n", depth);
    LumveraMessage(*walk.messages, MessageLevel::TRACE, "side: %d\n", side);
  }
  return side;
}

bool DepthLimitReached(const FieldSettings& settings, std::int32_t depth) {
  return settings.maximum_depth >= 0 && depth >= settings.maximum_depth;
}

bool AbsorptionCounts(const FieldSettings& settings, std::int32_t depth) {
  return !(settings.no_direct_light && depth == 1);
}

// Moves the origin to the hit and turns the normal towards the incoming ray.
void MoveToHit(Ray& ray, float t, float& cos_in, float norm[3]) {
  for (int i = 0; i < 3; ++i) ray.pt[i] += t * ray.dir[i];
  if (cos_in < 0) {
    cos_in = -cos_in;
    for (int i = 0; i < 3; ++i) norm[i] = -norm[i];
  }
}

// The exact direction of the branch: the mirror direction or straight on.
void ExactDirection(const Ray& ray, bool reflect, float cos_in, const float norm[3], float out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = reflect ? ray.dir[i] + 2 * cos_in * norm[i] : ray.dir[i];
}

// The spawned ray's direction around `axis` with exponent a0; sign is +1 for a
// reflection, -1 for a transmission. Returns the lobe angle (0 when exact),
// or LOBE_WITHOUT_AXIS.
float NewDirection(WalkContext& walk, Ray& ray, const float axis[3], float a0, int sign,
                   const float norm[3]) {
  const FieldSettings& settings = *walk.settings;
  RandomStream& random = *walk.random;
  if (a0 < 0) {
    for (int i = 0; i < 3; ++i) ray.dir[i] = axis[i];
    return 0;
  }
  if (settings.reflectance_model != REFLECTANCE_BLINN &&
      settings.reflectance_model != REFLECTANCE_PHONG) {
    float beta = SampleLobeDirection(settings, *walk.messages, random, norm, a0, ray.dir);
    for (int i = 0; i < 3; ++i) ray.dir[i] *= static_cast<float>(sign);
    return beta;
  }
  for (int attempt = 0; attempt < MAX_LOBE_ATTEMPTS; ++attempt) {
    float beta = SampleLobeDirection(settings, *walk.messages, random, axis, a0, ray.dir);
    if (beta == LOBE_WITHOUT_AXIS) return beta;
    float side = ray.dir[0] * norm[0] + ray.dir[1] * norm[1] + ray.dir[2] * norm[2];
    if (sign * side > 0) return beta;
  }
  for (int i = 0; i < 3; ++i) ray.dir[i] = axis[i];
  return 0;
}

void ReportSpawn(const WalkContext& walk, const Ray& ray) {
  if (!TraceOn(*walk.settings)) return;
  LumveraMessage(*walk.messages, MessageLevel::TRACE,
                 "spawning a new ray (%g, %g, %g) (%g, %g, %g).\n", ray.pt[0], ray.pt[1], ray.pt[2],
                 ray.dir[0], ray.dir[1], ray.dir[2]);
}

// The sample whose exponent steers the lobe, drawn in proportion to its part
// of the chosen branch. The total and the shares come from the same weights
// (those the ray arrived with), so the walk through the samples ends on a
// sample that takes part in the branch; rounding that leaves a remainder past
// the last share picks the last sample with a share.
int RepresentativeSample(RandomStream& random, const float share[MAX_SPECTRUM_SAMPLES], int n,
                         float total) {
  double x = NextRandom(random) * total;
  int last = -1;
  for (int s = 0; s < n; ++s) {
    if (!(share[s] > 0)) continue;
    last = s;
    x -= share[s];
    if (x <= 0) return s;
  }
  return last;
}

// Reweights every sample whose own lobe exponent differs from the one that
// drew the direction, by the ratio of the two lobes at that direction.
void CorrectLobe(Ray& ray, int n, const float power[MAX_SPECTRUM_SAMPLES], float a0, float beta) {
  // Past a right angle (possible under Blinn) the lobes have no density left.
  double e = std::cos(static_cast<double>(beta));
  if (e < 0) e = 0;
  for (int s = 0; s < n; ++s) {
    float p = power[s];
    if (p == a0) continue;
    double factor = std::pow(e, static_cast<double>(p) - a0) * (p + 2.0) / (a0 + 2.0);
    // An exponent of -2 or less has no lobe (p + 2 <= 0): no weight, never a
    // negative one.
    if (!std::isfinite(factor) || factor < 0) factor = 0;
    ray.ray_spectrum[s] = static_cast<float>(ray.ray_spectrum[s] * factor);
  }
}

// Ends the walk's rays when a lobe had no axis to be drawn around.
std::int32_t LobeFailed(WalkContext& walk) {
  walk.failure = LOBE_FAILURE;
  return 0;
}

}  // namespace

std::int32_t ScatterSpectrum(WalkContext& walk, Ray& ray, std::int32_t depth, float t,
                             float norm[3], const StruckSurface& surface) {
  const FieldSettings& settings = *walk.settings;
  RandomStream& random = *walk.random;
  float cos_in = IncidentCos(ray, norm);
  const Material& material = *surface.materials[StrikeSide(walk, cos_in, depth)];
  const int n = SpectrumSampleCount(settings);
  float* w = ray.ray_spectrum;

  float d[MAX_SPECTRUM_SAMPLES];
  for (int s = 0; s < n; ++s) d[s] = material.reflectance[s] + material.transmittance[s];

  const float threshold = settings.roulette_threshold;
  if (threshold > 0) {
    float sum = 0;
    for (int s = 0; s < n; ++s) sum += w[s];
    if (sum <= n * threshold) {
      const float kill = settings.roulette_kill_probability;
      // A killed ray books nothing and carries nothing on: the survivors'
      // scaling already carries its share, so booking it too would create light.
      if (NextRandom(random) < kill) {
        for (int s = 0; s < n; ++s) w[s] = 0;
        return 0;
      }
      for (int s = 0; s < n; ++s) w[s] /= (1 - kill);
    }
  }

  if (AbsorptionCounts(settings, depth)) {
    for (int s = 0; s < n; ++s) surface.absorbed[s] += (1 - d[s]) * w[s];
  }
  if (DepthLimitReached(settings, depth)) return 0;

  float share_r[MAX_SPECTRUM_SAMPLES];
  float share_t[MAX_SPECTRUM_SAMPLES];
  float sumR = 0;
  float sumT = 0;
  for (int s = 0; s < n; ++s) {
    share_r[s] = share_t[s] = 0;
    if (!(d[s] > 0)) continue;
    share_r[s] = w[s] * material.reflectance[s];
    share_t[s] = w[s] * material.transmittance[s];
    sumR += share_r[s];
    sumT += share_t[s];
  }
  const float sum = sumR + sumT;
  if (!(sum > 0)) return 0;

  for (int s = 0; s < n; ++s) w[s] *= d[s];
  MoveToHit(ray, t, cos_in, norm);

  // In double, so that a draw below 1 can never reach the whole of sumR.
  const bool reflect = NextRandom(random) * sum < sumR;
  if (!reflect && TraceOn(settings))
    LumveraMessage(*walk.messages, MessageLevel::TRACE, "transmitted ray.\n");
  float axis[3];
  ExactDirection(ray, reflect, cos_in, norm, axis);

  const int rep =
      RepresentativeSample(random, reflect ? share_r : share_t, n, reflect ? sumR : sumT);
  const float* power = reflect ? material.spec_power : material.trans_power;
  const float a0 = rep >= 0 ? power[rep] : -1.0f;

  const float* part = reflect ? material.reflectance : material.transmittance;
  const float branch_share = (reflect ? sumR : sumT) / sum;
  for (int s = 0; s < n; ++s) {
    if (d[s] > 0) w[s] = (part[s] / d[s]) / branch_share * w[s];
  }

  const float beta = NewDirection(walk, ray, axis, a0, reflect ? 1 : -1, norm);
  if (beta == LOBE_WITHOUT_AXIS) return LobeFailed(walk);
  // An exact direction serves every sample alike, so only a drawn lobe is
  // corrected for samples with other exponents.
  if (a0 >= 0) CorrectLobe(ray, n, power, a0, beta);

  ReportSpawn(walk, ray);
  return 1;
}

std::int32_t ScatterSample(WalkContext& walk, Ray& ray, std::int32_t depth, float t, float norm[3],
                           const StruckSurface& surface) {
  const FieldSettings& settings = *walk.settings;
  RandomStream& random = *walk.random;
  float cos_in = IncidentCos(ray, norm);
  const Material& material = *surface.materials[StrikeSide(walk, cos_in, depth)];
  const int s = ray.sample;
  // A sample outside the arrays cannot be scattered; the ray ends unrecorded.
  if (s < 0 || s >= MAX_SPECTRUM_SAMPLES) return 0;

  const float r = material.reflectance[s];
  float d = r + material.transmittance[s];
  double u = NextRandom(random);

  float w = ray.ray_spectrum[0];
  const float threshold = settings.roulette_threshold;
  if (threshold > 0 && w <= threshold) {
    const float kill = settings.roulette_kill_probability;
    if (NextRandom(random) < kill) {  // books nothing and carries nothing, as above
      ray.ray_spectrum[0] = 0;
      return 0;
    }
    w /= (1 - kill);
    ray.ray_spectrum[0] = w;
  }

  if (AbsorptionCounts(settings, depth)) surface.absorbed[s] += (1 - d) * w;
  if (DepthLimitReached(settings, depth)) return 0;
  if (d == 0) return 0;

  ray.ray_spectrum[0] = w * d;
  u *= d;
  MoveToHit(ray, t, cos_in, norm);

  const bool reflect = u < r;
  if (!reflect && TraceOn(settings))
    LumveraMessage(*walk.messages, MessageLevel::TRACE, "transmitted ray.\n");
  float axis[3];
  ExactDirection(ray, reflect, cos_in, norm, axis);
  const float a0 = reflect ? material.spec_power[s] : material.trans_power[s];
  if (NewDirection(walk, ray, axis, a0, reflect ? 1 : -1, norm) == LOBE_WITHOUT_AXIS)
    return LobeFailed(walk);

  ReportSpawn(walk, ray);
  return 1;
}

namespace {

using ScatterOnSurface = std::int32_t (*)(WalkContext&, Ray&, std::int32_t, float, float*,
                                          const StruckSurface&);

}  // namespace

float SampleLobeDirection(const FieldSettings& settings, const MessageSink& messages,
                          RandomStream& random, const float axis[3], float exponent,
                          float result[3]) {
  if (exponent < 0) {
    for (int i = 0; i < 3; ++i) result[i] = axis[i];
    return 0;
  }
  const double alpha = 2 * PI * NextRandom(random);
  const double u2 = NextRandom(random);
  double beta;
  switch (settings.reflectance_model) {
    case REFLECTANCE_BLINN:
      beta = 2 * std::acos(std::pow(1 - u2, 1.0 / (exponent + 2.0)));
      break;
    case REFLECTANCE_PHONG:
      beta = std::acos(std::pow(1 - u2, 1.0 / (exponent + 1.0)));
      break;
    default:  // parcinopy: cosine-weighted about the axis, whatever the exponent
      beta = std::acos(1 - 2 * u2) / 2;
      break;
  }

  // A frame (x, axis, y) built from the first component that is large enough.
  int i = 0;
  while (i < 3 && !(std::fabs(axis[i]) >= 0.5f)) ++i;
  if (i == 3) return LOBE_WITHOUT_AXIS;
  float x[3];
  x[i] = -axis[(i + 1) % 3];
  x[(i + 1) % 3] = axis[i];
  x[(i + 2) % 3] = 0;
  const float len = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  for (int k = 0; k < 3; ++k) x[k] /= len;
  const float y[3] = {axis[1] * x[2] - axis[2] * x[1], axis[2] * x[0] - axis[0] * x[2],
                      axis[0] * x[1] - axis[1] * x[0]};

  const float vec[3] = {static_cast<float>(std::sin(beta) * std::cos(alpha)),
                        static_cast<float>(std::cos(beta)),
                        static_cast<float>(std::sin(beta) * std::sin(alpha))};
  if (TraceOn(settings)) {
    LumveraMessage(messages, MessageLevel::TRACE, "alpha=%g, beta=%g, vec=(%g, %g, %g).\n",
                   alpha * DEGREES_PER_RADIAN, beta * DEGREES_PER_RADIAN, vec[0], vec[1], vec[2]);
  }
  float out[3];
  for (int k = 0; k < 3; ++k) out[k] = vec[0] * x[k] + vec[1] * axis[k] + vec[2] * y[k];
  for (int k = 0; k < 3; ++k) result[k] = out[k];
  return static_cast<float>(beta);
}

}  // namespace lumvera
