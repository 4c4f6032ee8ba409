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
                 "%.2f%% rays hit an object (%ld out of %ld rays).\n", share,
                 static_cast<long>(tally.hits), static_cast<long>(tally.rays_traced));
}

std::uint32_t RayCount(double rays) {
  if (!(rays >= 1.0)) return 0;
  if (rays >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(rays);
}

}  // namespace lumvera
