// Planning the fields of a run at a place.
#include "tools/site/site_plan.h"

#include <algorithm>

namespace lumvera {

namespace {

// With a null moment, the request never carries a sun; that form serves the one sky shared by
// every moment.
SkyRequest SkyOf(const SiteOptions& options, const SiteMoment* moment) {
  SkyRequest request;
  request.model = options.sky;
  request.north = options.north;
  request.columns = options.sky_columns;
  request.rows = options.sky_rows;
  if (moment != nullptr && SkyDependsOnSun(options.sky)) {
    // A measured twilight has diffuse light while the sun is just below the horizon; its
    // sky is the one with the sun on the horizon.
    request.sun_given = true;
    // Only the elevation is clamped: a moment at -2 degrees with diffuse light asks for elevation
    // 0 with its own azimuth.
    request.sun_elevation = std::max(moment->sun.elevation, 0.0);
    request.sun_azimuth = moment->sun.azimuth;
  }
  return request;
}

PlannedSession SkySession(const SkyRequest& request, int moment) {
  PlannedSession session;
  session.light = SessionLight::SKY;
  session.moment = moment;
  session.sky = request;
  session.sky_file = MakeSkyFile(request);
  return session;
}

}  // namespace

// Totals add every moment's weighted light. The shared sky is pushed first, so it is session 0,
// then each moment adds its sun field before its sky field.
SitePlan PlanSessions(const SiteMoments& moments, const SiteOptions& options) {
  SitePlan plan;
  const bool one_sky = !SkyDependsOnSun(options.sky);
  double every_diffuse = 0;
  for (const SiteMoment& moment : moments.moments) {
    plan.totals.global += moment.weight * moment.light.global;
    plan.totals.direct += moment.weight * moment.light.direct_horizontal;
    plan.totals.diffuse += moment.weight * moment.light.diffuse_horizontal;
    if (one_sky) every_diffuse += moment.weight * moment.light.diffuse_horizontal;
  }
  // A run with no diffuse light at any moment, such as a single night moment, gets no shared sky
  // field at all.
  if (one_sky && every_diffuse > 0) {
    PlannedSession sky = SkySession(SkyOf(options, nullptr), EVERY_MOMENT);
    // Dividing by the table's mean cosine makes worth times an unshaded leaf's answer come back to
    // the summed weighted diffuse light.
    sky.worth = every_diffuse / sky.sky_file.table_mean_cosine;
    plan.sessions.push_back(std::move(sky));
  }
  for (std::size_t m = 0; m < moments.moments.size(); ++m) {
    const SiteMoment& moment = moments.moments[m];
    const int index = static_cast<int>(m);
    if (moment.weight <= 0) continue;  // a moment that stands for no time adds nothing
    // Only a moment with a beam gets a sun field; a low sun whose light is all diffuse gets a sky
    // field only.
    if (moment.light.direct_normal > 0) {
      PlannedSession sun;
      sun.moment = index;
      sun.towards_sun = DirectionTowards(moment.sun.elevation, moment.sun.azimuth, options.north);
      sun.worth = moment.weight * moment.light.direct_normal;
      plan.sessions.push_back(sun);
    }
    if (!one_sky && moment.light.diffuse_horizontal > 0) {
      PlannedSession sky = SkySession(SkyOf(options, &moment), index);
      sky.worth = moment.weight * moment.light.diffuse_horizontal / sky.sky_file.table_mean_cosine;
      plan.sessions.push_back(std::move(sky));
    }
  }
  return plan;
}

// For the sun, index 1 is the up component of the unit vector towards the sun, which is
// sin(elevation). At 30 degrees, it is 0.5, so worth times 0.5 gives the weighted direct
// horizontal light.
double UnshadedAnswer(const PlannedSession& session) {
  return session.light == SessionLight::SUN ? session.towards_sun[1]
                                            : session.sky_file.table_mean_cosine;
}

}  // namespace lumvera
