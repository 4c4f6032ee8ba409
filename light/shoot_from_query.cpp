// Rays from a queried object: the ray counts from the object's area or from
// its module, the draw of each ray's direction and origin, and the mean of
// the weights the rays bring back.
#include "light/shoot_from_query.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "comm/comm_module.h"
#include "light/progress.h"
#include "light/random.h"
#include "light/ray.h"
#include "light/scatter.h"
#include "light/shoot_tally.h"
#include "light/trace_ray.h"
#include "model/message.h"
#include "model/query.h"
#include "model/settings.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// A ray count stored in the query: truncated, within the range of int.
int StoredCount(double rays) {
  if (!(rays >= 1.0)) return 0;
  if (rays >= INT_MAX) return INT_MAX;
  return static_cast<int>(rays);
}

// The unit axis of the emission lobe; false when the query has none (a zero
// or non-finite normal), which the lobe sampler cannot use.
bool EmissionAxis(const Query& query, float axis[3]) {
  const double length =
      std::sqrt(static_cast<double>(query.emission_normal[0]) * query.emission_normal[0] +
                static_cast<double>(query.emission_normal[1]) * query.emission_normal[1] +
                static_cast<double>(query.emission_normal[2]) * query.emission_normal[2]);
  if (!(length > 0) || !std::isfinite(length)) return false;
  // A unit normal is taken as it is; only a clearly scaled one is rescaled.
  const double scale = std::fabs(length - 1.0) > 1e-4 ? 1.0 / length : 1.0;
  for (int i = 0; i < 3; ++i) axis[i] = static_cast<float>(query.emission_normal[i] * scale);
  return true;
}

// Draws the ray's direction in the emission lobe, then its origin on the
// parallelogram, just off the surface. A triangular emitter folds the far
// half of the parallelogram back onto itself, so its origins stay uniform on
// the triangle.
void StartRay(const Query& query, const float axis[3], Ray& ray) {
  SampleLobeDirection(axis, query.emission_exponent, ray.dir);
  double u = NextRandom();
  double v = NextRandom();
  if (query.emission_triangle && u + v > 1) {
    u = 1 - u;
    v = 1 - v;
  }
  for (int i = 0; i < 3; ++i) {
    ray.pt[i] = static_cast<float>(query.emission_origin[i] + u * query.emission_edge1[i] +
                                   v * query.emission_edge2[i] + EMISSION_OFFSET * ray.dir[i]);
  }
}

void TraceQueryRay(Grid& grid, Ray& ray, std::uint32_t number, ShootTally& tally) {
  if (field_settings.verbose == 2) {
    LumveraMessage("tracing ray %d from (%g, %g, %g) in dir (%g, %g, %g)\n",
                   static_cast<int>(number), ray.pt[0], ray.pt[1], ray.pt[2], ray.dir[0],
                   ray.dir[1], ray.dir[2]);
  }
  tally.hits += static_cast<std::uint32_t>(TraceRay(grid, ray));
  ++tally.rays_traced;
}

}  // namespace

void ShootFromQuery(Grid& grid, Query& query, CommModule& answer) {
  const FieldSettings& settings = field_settings;
  const int n = SpectrumSampleCount();

  // The ray counts: from the object's area, or from the module's parameters
  // when they ask for at least one ray.
  double base = 0.0;
  double largest = 0.0;
  if (settings.version == 1.0f) {
    base = static_cast<double>(query.emission_area) * settings.ray_density * PI;
    for (int s = 0; s < n; ++s) query.ray_counts[s] = StoredCount(base);
    largest = base;
  } else {
    for (int s = 0; s < n; ++s) {
      if (query.ray_counts[s] > largest) largest = query.ray_counts[s];
    }
    if (largest >= 1) {
      base = largest;
    } else {
      // A single-precision product, as the other light quantities.
      base = query.emission_area * settings.ray_density;
      for (int s = 0; s < n; ++s) query.ray_counts[s] = StoredCount(base);
    }
  }
  const std::uint32_t rays = RayCount(base);
  if (settings.verbose) LumveraMessage("shooting %d rays.\n", static_cast<int>(rays));

  for (int s = 0; s < n; ++s) answer.parameters[s].value = 0.0f;

  float axis[3];
  const bool emits = EmissionAxis(query, axis);
  if (!emits) {
    LumveraMessage("a query without emission direction sends no rays; it is answered with 0.\n");
  }
  ShootTally tally = {0, 0};
  Ray ray = {};
  if (emits && settings.one_ray_per_spectrum) {
    float weight[MAX_SPECTRUM_SAMPLES];
    for (int s = 0; s < n; ++s) {
      // Without rays base may be 0; the weights are then never used.
      weight[s] = rays >= 1 ? static_cast<float>(settings.source_spectrum[s].intensity *
                                                 query.ray_counts[s] / base)
                            : 0.0f;
    }
    for (std::uint32_t number = rays; number >= 1; --number) {
      NoteRayProgress(rays - number + 1, rays);
      ray.sample = 0;
      for (int s = 0; s < n; ++s) ray.ray_spectrum[s] = weight[s];
      StartRay(query, axis, ray);
      TraceQueryRay(grid, ray, number, tally);
      // Whatever way the walk ended, the ray brings back what it carries.
      for (int s = 0; s < n; ++s) answer.parameters[s].value += ray.ray_spectrum[s];
    }
  } else if (emits) {
    for (int s = 0; s < n; ++s) {
      // In single precision, so that 20 rays at 0.7 are 14.
      const std::uint32_t pass = RayCount(static_cast<float>(query.ray_counts[s]) *
                                          settings.source_spectrum[s].intensity);
      for (std::uint32_t number = pass; number >= 1; --number) {
        NoteRayProgress(pass - number + 1, pass);
        ray.sample = s;
        ray.ray_spectrum[0] = 1.0f;
        StartRay(query, axis, ray);
        TraceQueryRay(grid, ray, number, tally);
        answer.parameters[s].value += ray.ray_spectrum[0];
      }
    }
  }

  for (int s = 0; s < n; ++s) {
    if (largest >= 1) {
      if (query.ray_counts[s] >= 1)
        answer.parameters[s].value /= static_cast<float>(query.ray_counts[s]);
    } else if (settings.ray_density > 0) {
      answer.parameters[s].value /= settings.ray_density;
    }
    answer.parameters[s].is_set = 1;
  }
  ReportHitShare(tally);
}
