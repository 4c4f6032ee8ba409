// What a run at a place reports: the table's relative light, noise and physical columns from
// the fields' summed answers, the summary of the place's light and the canopy's share of it,
// and the light model the picture names.
#pragma once

#include <string>
#include <vector>

#include "tools/reports/canopy_summary.h"
#include "tools/reports/organ_table.h"
#include "tools/reports/relative_light.h"
#include "tools/site/site_answers.h"
#include "tools/site/site_moments.h"
#include "tools/site/site_options.h"
#include "tools/site/site_plan.h"

namespace lumvera {

// The place's light in the unit of the report: per second for one moment, over the span
// otherwise.
struct SiteLight {
  bool rates = true;
  LightUnit unit = DEFAULT_LIGHT_UNIT;
  ParSettings par;
  LightTotals solar;  // W/m² or J/m²
};

SiteLight MakeSiteLight(const SiteOptions& options, const SiteMoments& moments,
                        const SitePlan& plan);

// A solar amount (W or J) in the report's unit, and that unit's name.
double InReportUnit(const SiteLight& light, double solar);
std::string ReportUnitName(const SiteLight& light);

// The light model of the summed answers: 1 per unit area and spectrum intensity is the
// global light; none (0) when there was no light at all.
LightModel SiteLightModel(const SiteOptions& options, const SiteMoments& moments,
                          const SiteLight& light, double spectrum);

// Fills the relative light, the noise and the physical columns of a table made from the
// summed answers; returns the warning about organs with too few rays, "" for none.
std::string FinishSiteTable(OrganTable& table, const SiteAnswerSum& sum, const SiteLight& light,
                            const LightModel& model, const std::vector<Organ>& organs,
                            const SiteOptions& options, double density);

// The summary after the table.
std::vector<std::string> SiteSummaryLines(const CanopySummary& canopy, const OrganTable& table,
                                          const SiteLight& light, const SiteOptions& options,
                                          const SiteMoments& moments);

}  // namespace lumvera
