// The fields a run at a place starts, and what each one's answers are worth. Lumvera lights
// either light sources or a sky in one field, so the sun of every moment high enough for a
// beam gets a field of its own, and so does the sky of every moment with diffuse light; a
// sky that does not depend on the sun gets one field for all the moments.
#pragma once

#include <array>
#include <vector>

#include "tools/site/site_moments.h"
#include "tools/site/site_options.h"
#include "tools/sky/sky_file.h"

namespace lumvera {

enum class SessionLight { SUN, SKY };

// A moment of -1: the field serves every moment.
constexpr int EVERY_MOMENT = -1;

struct PlannedSession {
  SessionLight light = SessionLight::SUN;
  int moment = EVERY_MOMENT;
  std::array<double, 3> towards_sun{};  // SUN: the unit vector from the scene towards the sun
  SkyRequest sky;                       // SKY: the sky file asked for
  SkyFile sky_file;                     // SKY: its table, mean cosine and text
  // The solar light per m² (W/m², or J/m² over a span) that one unit of the field's
  // answer stands for. Lumvera answers light per unit area across a source of intensity 1,
  // so the sun's answer is worth its beam's normal irradiance; an unshaded horizontal
  // black leaf answers the table's mean cosine of the zenith under a sky, which must come
  // to the diffuse horizontal irradiance. Both times the moment's weight.
  double worth = 0;
};

// The light on a horizontal surface, summed over the moments with their weights.
struct LightTotals {
  double global = 0;
  double direct = 0;
  double diffuse = 0;
};

struct SitePlan {
  std::vector<PlannedSession> sessions;  // a sky for every moment first, then by moment
  LightTotals totals;
};

SitePlan PlanSessions(const SiteMoments& moments, const SiteOptions& options);

// The light an unshaded horizontal black leaf of unit area answers in the session's field.
double UnshadedAnswer(const PlannedSession& session);

}  // namespace lumvera
