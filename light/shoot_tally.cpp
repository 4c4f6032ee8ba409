// The hit-share line of the ray-shooting modes and their ray counts.
#include "light/shoot_tally.h"

#include "model/message.h"
#include "model/settings.h"

namespace lumvera {

void ReportHitShare(const FieldSettings& settings, const MessageSink& messages,
                    const ShootTally& tally) {
  if (!settings.verbose) return;
  const double share =
      tally.rays_traced > 0 ? 100.0 * tally.hits / static_cast<double>(tally.rays_traced) : 0.0;
  LumveraMessage(messages, MessageLevel::PROGRESS,
                 "%.2f%% rays hit an object (%llu out of %llu rays).\n", share,
                 static_cast<unsigned long long>(tally.hits),
                 static_cast<unsigned long long>(tally.rays_traced));
}

std::uint64_t RayCount(double rays) {
  if (!(rays >= 1.0)) return 0;
  if (rays >= static_cast<double>(MAX_STEP_RAYS)) return MAX_STEP_RAYS;
  return static_cast<std::uint64_t>(rays);
}

}  // namespace lumvera
