// The light of a run at a place per moment and organ: the beam's, the sky's and their sum
// as rates, per organ and per m², written as a long CSV table (one row per moment and
// organ) for pandas and R.
#pragma once

#include <string>
#include <vector>

#include "tools/reports/noise_estimate.h"
#include "tools/scene_input/obj_organs.h"
#include "tools/site/site_moments.h"
#include "tools/site/site_options.h"
#include "tools/site/site_plan.h"

namespace lumvera {

// One field's answers: per organ, its light over the spectrum samples and that light's
// variance; session indexes the plan's sessions.
struct FieldLight {
  std::size_t session = 0;
  std::vector<LightVariance> organs;
};

struct MomentRow {
  std::size_t moment = 0;
  std::size_t organ = 0;
  // In the report's rate unit (µmol/s PAR by default): per m² of the organ, then the organ's.
  double beam_per_m2 = 0;
  double diffuse_per_m2 = 0;
  double total_per_m2 = 0;
  double beam = 0;
  double diffuse = 0;
  double total = 0;
  double noise_percent = -1;  // below 0: unknown
  // The share of the organ's area the sun's beam reaches directly; below 0 (or NaN)
  // unknown: no beam at the moment, or a light that no field reports it from.
  double sunlit = -1;
};

// The rows in moment order, the organs in order within a moment. spectrum: the sum of the
// source spectrum's intensities, the light an unshaded black leaf answers per unit area
// across a beam of intensity 1.
std::vector<MomentRow> MomentRows(const SiteMoments& moments, const SitePlan& plan,
                                  const std::vector<FieldLight>& fields,
                                  const std::vector<Organ>& organs, double spectrum,
                                  const SiteOptions& options);

// "2024-06-21T14:00:00+02:00": ISO 8601 with the offset in force.
std::string IsoTimestamp(Instant instant, const TimeZone& zone);

bool WriteMomentsCsv(const std::string& path, const SiteMoments& moments,
                     const std::vector<Organ>& organs, const std::vector<MomentRow>& rows,
                     const SiteOptions& options, std::string& error);

}  // namespace lumvera
