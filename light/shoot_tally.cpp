// The hit-share line of the ray-shooting modes and their ray counts.
#include "light/shoot_tally.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "geometry/grid.h"
#include "model/message.h"
#include "model/settings.h"

namespace lumvera {

void ReportHitShare(const FieldSettings& settings, const MessageSink& messages,
                    const ShootTally& tally) {
  if (!settings.verbose) return;
  // As a percentage, 250 hits of 1000 rays gives 25.00; the test on rays_traced keeps a step with
  // no rays from dividing by zero.
  const double share =
      tally.rays_traced > 0 ? 100.0 * tally.hits / static_cast<double>(tally.rays_traced) : 0.0;
  LumveraMessage(messages, MessageLevel::PROGRESS,
                 "%.2f%% rays hit an object (%llu out of %llu rays).\n", share,
                 static_cast<unsigned long long>(tally.hits),
                 static_cast<unsigned long long>(tally.rays_traced));
}

std::uint64_t RayCount(double rays) {
  // Written as a negated comparison so that NaN, for which every comparison is false, also gives
  // 0; values between 0 and 1 truncate to 0 as well.
  if (!(rays >= 1.0)) return 0;
  // Clamping before the cast keeps it within the range of std::uint64_t.
  if (rays >= static_cast<double>(MAX_STEP_RAYS)) return MAX_STEP_RAYS;
  return static_cast<std::uint64_t>(rays);
}

Status CheckRayRequest(double rays) {
  // NaN fails this comparison and is refused; exactly 2^63 rays passes.
  if (rays <= static_cast<double>(MAX_STEP_RAYS)) return {};
  char text[160];
  std::snprintf(text, sizeof text,
                "a run of %g rays is more than 2^63 rays can be counted; lower the ray density",
                rays);
  return Failure(StatusCode::BAD_INPUT, text);
}

Status CheckDomainFinite(const Grid& grid) {
  bool finite = true;
  // The sum is checked too because two finite values can overflow together, as position 1e308 plus
  // size 1e308 gives infinity.
  for (int c = 0; c < 3; ++c) {
    finite = finite && std::isfinite(grid.position[c]) && std::isfinite(grid.domain_size[c]) &&
             std::isfinite(grid.position[c] + grid.domain_size[c]);
  }
  if (finite) return {};
  char text[200];
  std::snprintf(text, sizeof text, "the domain (position %g %g %g, size %g %g %g) is not finite",
                grid.position[0], grid.position[1], grid.position[2], grid.domain_size[0],
                grid.domain_size[1], grid.domain_size[2]);
  return Failure(StatusCode::BAD_INPUT, text);
}

}  // namespace lumvera
