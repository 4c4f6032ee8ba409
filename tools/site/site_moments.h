// The moments that a run at a place lights: each with its weight in time, where the sun
// stands, and the light on a horizontal surface split into the sun's beam and the sky's.
#pragma once

#include <string>
#include <vector>

#include "tools/site/site_options.h"
#include "tools/sun/irradiance_split.h"
#include "tools/sun/solar_position.h"

namespace lumvera {

struct SiteMoment {
  Instant instant;
  // Seconds the moment stands for in the trapezoid rule; 1 for a single moment, whose
  // rates are what the run reports.
  double weight = 0;
  SolarPosition sun;
  IrradianceSplit light;  // W/m²
};

struct SiteMoments {
  std::vector<SiteMoment> moments;
  bool rates = false;  // a single moment: rates (W), not amounts over a span (J)
  // What a weather file gave and how it was read, and the rows that do not fit their sun:
  // lines to say before the fields start.
  std::vector<std::string> notes;
};

// The moments of --time (the light of the clear sky), --day (the same, from midnight
// to midnight at --interval) or --weather (the file's rows, split by the Erbs correlation
// unless the file gives both parts), each placed by what its time stands for (--timestamps).
// False with the weather file's message.
bool MakeSiteMoments(const SiteOptions& options, SiteMoments& out, std::string& error);

// The light of a clear day at instant, from the clear sky of --clear-sky.
SiteMoment ClearDayMoment(Instant instant, double weight, const Site& site, const ClearSky& sky);

}  // namespace lumvera
