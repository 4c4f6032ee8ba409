// The table and the summary of a run at a place.
#include "tools/site/site_results.h"

#include <cstdio>

#include "tools/sun/sun_options.h"

namespace lumvera {

namespace {

// Formats one double through a printf-style format into a 48-byte buffer; snprintf cuts off
// anything longer, so callers pass short numeric formats such as "%g" or "%.4g".
std::string Number(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// ", clear sky of Ineichen and Perez at Linke turbidity 3" or ", clear sky of clearness 0.75".
std::string ClearSkyText(const ClearSky& sky) {
  // A CONSTANT sky is described by its clearness; every other kind falls through to the Ineichen
  // and Perez wording with its Linke turbidity.
  if (sky.kind == ClearSkyKind::CONSTANT)
    return ", clear sky of clearness " + Number("%g", sky.clearness);
  return ", clear sky of Ineichen and Perez at Linke turbidity " +
         Number("%g", sky.linke_turbidity);
}

// "on 2024-06-21 (UTC+02:00), every 30 min" or "at 2024-06-21 14:00:00 UTC+02:00" with the
// clear sky, or the weather file with its first and last row.
std::string SpanText(const SiteOptions& options, const SiteMoments& moments) {
  // A single time or a day returns early with its clear-sky text; WEATHER and NONE both break out
  // of the switch, so a NONE span is worded as a weather run too.
  switch (options.span) {
    case SiteSpan::TIME:
      return "at " + FormatTimestamp(options.time, options.zone) + ClearSkyText(options.clear_sky);
    case SiteSpan::DAY: {
      char day[16];
      std::snprintf(day, sizeof day, "%04d-%02d-%02d", options.day.year, options.day.month,
                    options.day.day);
      return std::string("on ") + day + " (" + FormatTimeZone(options.zone) + "), every " +
             std::to_string(options.interval_minutes) + " min" + ClearSkyText(options.clear_sky);
    }
    case SiteSpan::WEATHER:
    case SiteSpan::NONE:
      break;
  }
  // The row count comes from the moments held, not from the file itself; with 0 rows no timestamps
  // follow, so the text is just "(0 rows)".
  const std::size_t rows = moments.moments.size();
  std::string text = "from " + options.weather_path + " (" + std::to_string(rows) + " row" +
                     (rows == 1 ? "" : "s");
  if (rows > 0) {
    text += ", " + FormatTimestamp(moments.moments.front().instant, options.zone);
    // One row has the same first and last instant, so the "to" part is written only from two rows
    // on, e.g. "(3 rows, <first> to <last>)".
    if (rows > 1) text += " to " + FormatTimestamp(moments.moments.back().instant, options.zone);
  }
  return text + ")";
}

}  // namespace

SiteLight MakeSiteLight(const SiteOptions& options, const SiteMoments& moments,
                        const SitePlan& plan) {
  // Aggregate initialisation in SiteLight's field order: rates from the moments, the unit and PAR
  // settings from the options, and the plan's summed totals as solar.
  return {moments.rates, options.unit, options.par, plan.totals};
}

// With rates the numbers are watts and go to the unit's per-second form; otherwise they are
// energies over the span and go to its integral, so one flag picks the conversion for every number
// of the report.
double InReportUnit(const SiteLight& light, double solar) {
  return light.rates ? SolarWattsToUnit(solar, light.unit, light.par)
                     : SolarJoulesToIntegral(solar, light.unit, light.par);
}

// Chosen on the same rates flag as InReportUnit, so the printed name matches the converted
// numbers.
std::string ReportUnitName(const SiteLight& light) {
  return light.rates ? RateUnitName(light.unit) : IntegralUnitName(light.unit);
}

LightModel SiteLightModel(const SiteOptions& options, const SiteMoments& moments,
                          const SiteLight& light, double spectrum) {
  LightModel model;
  model.kind = LightKind::SITE;
  model.description = "the sun and the " + SkyModelName(options.sky) + " sky at " +
                      SiteText(options.site) + " " + SpanText(options, moments);
  // The answers are summed in units of the plan's global light, so one unit of unshaded leaf
  // stands for the global light when there is any; with none, mean_cosine and unshaded_leaf are 0
  // and FinishSiteTable leaves the light columns alone.
  model.mean_cosine = light.solar.global > 0 ? 1 : 0;
  model.spectrum = spectrum;
  model.unshaded_leaf = model.mean_cosine * spectrum;
  return model;
}

std::string FinishSiteTable(OrganTable& table, const SiteAnswerSum& sum, const SiteLight& light,
                            const LightModel& model, const std::vector<Organ>& organs,
                            const SiteOptions& options, double density) {
  // The unit name is set even when no row gets physical values.
  table.physical_unit = ReportUnitName(light);
  const double global = InReportUnit(light, light.solar.global);
  // Scene lengths scale by metres_per_unit, so areas scale by its square: at 0.01 m per unit, 2500
  // square units become 0.25 m².
  const double square_metres = options.metres_per_unit * options.metres_per_unit;
  std::vector<NoisyOrgan> noisy;
  for (std::size_t o = 0; o < table.rows.size(); ++o) {
    OrganRow& row = table.rows[o];
    row.area_m2 = row.area * square_metres;
    // The negated comparison catches NaN as well as 0; such rows, and unanswered ones, keep only
    // their area_m2 and are not passed to the few-rays check.
    if (!row.answered || !(model.unshaded_leaf > 0)) continue;
    // Relative light is the organ's absorption per area over an unshaded leaf's; times the global
    // light in report units it gives absorbed per m², e.g. 0.4 with global 500 gives 200, and 0.25
    // m² of organ absorbs 50.
    row.relative = row.absorbed_per_area / model.unshaded_leaf;
    row.absorbed_per_m2 = row.relative * global;
    row.absorbed = row.absorbed_per_m2 * row.area_m2;
    // sum.organs and organs are indexed in step with table.rows, so row o's noise comes from organ
    // o's summed answer.
    const NoiseEstimate noise = NoiseOf(sum.organs[o].light);
    // A row whose noise is unknown keeps its noise_percent unchanged but is still listed for the
    // warning.
    if (noise.known) row.noise_percent = 100 * noise.relative;
    noisy.push_back({row.name, noise, organs[o].area});
  }
  // The listed organs are weighed against the ray density and the unshaded leaf; an empty string
  // means no warning.
  return FewRaysWarning(noisy, density, model.unshaded_leaf);
}

std::vector<std::string> SiteSummaryLines(const CanopySummary& canopy, const OrganTable& table,
                                          const SiteLight& light, const SiteOptions& options,
                                          const SiteMoments& moments) {
  const std::string unit = ReportUnitName(light);
  // The same global value as FinishSiteTable used, so the shares below agree with the table's
  // columns.
  const double global = InReportUnit(light, light.solar.global);
  std::vector<std::string> lines = {OrgansLine(canopy)};
  lines.push_back("light at " + SiteText(options.site) + " " + SpanText(options, moments) +
                  ": global " + Number("%.4g", global) + " " + unit + " per m\xC2\xB2 = direct " +
                  Number("%.4g", InReportUnit(light, light.solar.direct)) + " + diffuse " +
                  Number("%.4g", InReportUnit(light, light.solar.diffuse)) + " from the " +
                  SkyModelName(options.sky) + " sky");
  // Only answered rows are added, the ones FinishSiteTable filled, and their area is already in
  // m².
  double absorbed = 0, area = 0;
  for (const OrganRow& row : table.rows) {
    if (!row.answered) continue;
    absorbed += row.absorbed;
    area += row.area_m2;
  }
  std::string line = "absorbed: " + Number("%.4g", absorbed) + " " + unit + " in all";
  // Each clause has its own guard: with no answered area the line stops at the total; e.g. 50
  // absorbed over 0.25 m² at global 500 gives 200 per m² and 0.4 of the global light.
  if (area > 0)
    line += ", " + Number("%.4g", absorbed / area) + " " + unit + " per m\xC2\xB2 of organ";
  if (area > 0 && global > 0)
    line += " (" + Number("%.3g", absorbed / area / global) + " of the global light)";
  lines.push_back(line);
  // The ground is ground_x by ground_z in scene units, converted like organ areas: 200 by 100
  // units at 0.01 m per unit is 2 m².
  const double ground =
      canopy.ground_x * canopy.ground_z * options.metres_per_unit * options.metres_per_unit;
  // The light on the ground is global times its area: 50 absorbed at global 500 over 2 m² gives 5
  // %.
  if (ground > 0 && global > 0)
    lines.push_back("the canopy absorbed " + Number("%.3g", 100 * absorbed / (global * ground)) +
                    " % of the light falling on its ground (" + Number("%.3g", ground) +
                    " m\xC2\xB2)");
  // Solar watts take no PAR conversion, so the PAR line appears only for the other units, and the
  // micromoles-per-joule factor only for micromoles.
  if (light.unit != LightUnit::SOLAR_WATTS) {
    std::string par = "PAR: " + Number("%g", light.par.par_share) + " of the solar radiation";
    if (light.unit == LightUnit::PAR_MICROMOLES)
      par += ", " + Number("%g", light.par.micromoles_per_joule) + " \xC2\xB5mol per joule";
    lines.push_back(par);
  }
  return lines;
}

}  // namespace lumvera
