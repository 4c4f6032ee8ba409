// What every ray-shooting mode counts: the rays it traced and how many of
// them hit an object, and the line that reports the share.
#pragma once

#include <cstdint>

#include "lumvera/message.h"
#include "lumvera/status.h"

namespace lumvera {

struct FieldSettings;
struct Grid;

struct ShootTally {
  std::uint64_t rays_traced;
  std::uint64_t hits;  // sum of TraceRay's results
};

inline void AddTally(ShootTally& to, const ShootTally& from) {
  to.rays_traced += from.rays_traced;
  to.hits += from.hits;
}

// When verbose is on, prints the share of traced rays that hit an object.
// With no ray traced the share is given as 0.00%.
void ReportHitShare(const FieldSettings& settings, const MessageSink& messages,
                    const ShootTally& tally);

// A ray count for a real number of rays: truncated toward zero; NaN and
// negative values give 0, values beyond MAX_STEP_RAYS (which a step refuses
// before it shoots) that number.
std::uint64_t RayCount(double rays);

// The most rays a step may shoot: every count of rays and hits is 64 bits.
constexpr std::uint64_t MAX_STEP_RAYS = std::uint64_t{1} << 63;

// Refuses a request of more than MAX_STEP_RAYS rays (or one that is not a
// number), which no count could hold and no machine could trace.
Status CheckRayRequest(double rays);

// Refuses a domain whose position or size, or their sum, is not finite: its
// rays would start nowhere.
Status CheckDomainFinite(const Grid& grid);

}  // namespace lumvera
