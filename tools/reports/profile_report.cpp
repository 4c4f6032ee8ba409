// From a run's table to its profile by height.
#include "tools/reports/profile_report.h"

#include <cmath>
#include <cstdio>

#include "tools/reports/canopy_summary.h"
#include "tools/reports/noise_estimate.h"

namespace lumvera {

namespace {

// PHYSICAL uses the table's physical columns. SHARE expresses each organ's light as a share of the
// light on the ground. TABLE uses per area times area as in the table.
enum class ProfileUnit { PHYSICAL, SHARE, TABLE };

// Of what strikes them, the share the leaves keep: each organ's more absorbing side per
// spectrum sample, weighted by the source spectrum and by the organs' areas.
double CanopyAbsorptance(const ObjScene& scene, const std::vector<Organ>& organs,
                         const FieldSettings& settings) {
  // The result is an area-weighted mean. Organs of area 1 and 3 with absorptance 0.8 and 0.4 give
  // (0.8 + 1.2) / 4 = 0.5. An organ with zero spectrum weight counts as 1, and no area at all
  // gives 1. source_spectrum must have at least as many samples as each absorptance.
  double kept = 0, area = 0;
  for (const Organ& organ : organs) {
    const std::vector<double> a = OrganAbsorptance(organ, scene, settings);
    double sum = 0, weight = 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
      sum += settings.source_spectrum[k].intensity * a[k];
      weight += settings.source_spectrum[k].intensity;
    }
    kept += organ.area * (weight > 0 ? sum / weight : 1);
    area += organ.area;
  }
  return area > 0 ? kept / area : 1;
}

// Formats one number into a 48-byte buffer.
std::string Number(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// Vertical light gives one beam of weight 1 with the leaves' mean projection downward. Each source
// with positive weight and a non-horizontal direction gives a beam weighted by its cosine over the
// mean cosine, with its projection divided by the cosine. For example, cosine 0.5 and projection
// 0.4 give 0.8. Other kinds, or a mean cosine that is not positive, give no beams.
std::vector<BeerBeam> CanopyBeams(const LightModel& light, const FieldSettings& settings,
                                  const ObjScene& scene, const std::vector<Organ>& organs) {
  std::vector<BeerBeam> beams;
  if (light.kind == LightKind::VERTICAL) {
    const double down[3] = {0, -1, 0};
    beams.push_back({1, MeanProjection(scene, organs, down)});
  } else if (light.kind == LightKind::SOURCES && light.mean_cosine > 0) {
    // Stops at the source count or at MAX_LIGHT_SOURCES, whichever comes first.
    for (int j = 0; j < settings.light_source_count && j < MAX_LIGHT_SOURCES; ++j) {
      const LightSource& source = settings.light_sources[j];
      const double d[3] = {source.direction[0], source.direction[1], source.direction[2]};
      // y is up, as the downward vector {0, -1, 0} shows, so |y| is the cosine to the vertical.
      const double cosine = std::fabs(d[1]);
      if (!(cosine > 0) || !(source.weight > 0)) continue;
      beams.push_back(
          {source.weight * cosine / light.mean_cosine, MeanProjection(scene, organs, d) / cosine});
    }
  } else if (light.kind == LightKind::SKY && light.mean_cosine > 0) {
    // Over all directions any leaf shows half its area: G = 0.5.
    beams.push_back({1, 0.5 / light.mean_cosine});
  }
  return beams;
}

ProfileReport MakeProfileReport(const ProfileRun& run) {
  const OrganTable& table = *run.table;
  ProfileReport report;
  report.metres_per_unit = run.metres_per_unit;
  report.title = run.title;
  const CanopySummary canopy = SummariseCanopy(table, *run.scene, {0, 0, run.ground_organ});
  // A positive domain ground is used; otherwise the canopy summary's x and z extents are
  // multiplied.
  report.ground_area =
      run.domain_ground > 0 ? run.domain_ground : canopy.ground_x * canopy.ground_z;
  // Physical columns come first. Otherwise shares are used when there is an unshaded leaf and a
  // ground to divide by, and the table's own values in any other case.
  const ProfileUnit unit = !table.physical_unit.empty() ? ProfileUnit::PHYSICAL
                           : run.light->unshaded_leaf > 0 && report.ground_area > 0
                               ? ProfileUnit::SHARE
                               : ProfileUnit::TABLE;
  std::vector<OrganLight> light;
  std::vector<Organ> leaves;
  // Stops at the shorter of the table's rows and the organs, and skips the ground organ so it is
  // not counted as leaf.
  for (std::size_t o = 0; o < table.rows.size() && o < run.organs->size(); ++o) {
    if (static_cast<int>(o) == run.ground_organ) continue;
    const OrganRow& row = table.rows[o];
    leaves.push_back((*run.organs)[o]);
    OrganLight organ;
    // An organ with no area counts as unanswered and gets 0 per area.
    organ.answered = row.answered && row.area > 0;
    double whole = row.absorbed_per_area * row.area;
    if (unit == ProfileUnit::PHYSICAL) whole = row.absorbed;
    // For example, relative light 0.5 on area 2 over a ground of 4 gives 0.25 of the light on the
    // ground.
    if (unit == ProfileUnit::SHARE) whole = row.relative * row.area / report.ground_area;
    organ.per_area = row.area > 0 ? whole / row.area : 0;
    // The noise percentage becomes an absolute error on the whole value, e.g. 10% of 0.25 is
    // 0.025. A negative percentage means unknown and gives NaN.
    organ.error = row.noise_percent >= 0 ? row.noise_percent / 100 * whole : std::nan("");
    light.push_back(organ);
  }
  report.profile = MakeLayerProfile(*run.scene, leaves, light, run.layers);
  report.light_unit = unit == ProfileUnit::PHYSICAL ? table.physical_unit
                      : unit == ProfileUnit::SHARE  ? "share of the light on the ground"
                                                    : "light, as in the table";
  const std::vector<BeerBeam> beams = CanopyBeams(*run.light, *run.settings, *run.scene, leaves);
  // Beer's law is drawn only with an explicit domain ground, share units and at least one beam.
  if (run.domain_ground > 0 && unit == ProfileUnit::SHARE && !beams.empty()) {
    AddBeerLaw(report.profile, report.ground_area, 1,
               CanopyAbsorptance(*run.scene, leaves, *run.settings), beams);
    report.beer = true;
    // A single beam shows its extinction to three significant figures; several beams show only
    // their count.
    report.beer_label = beams.size() == 1
                            ? "Beer's law, k = " + Number("%.3g", beams[0].extinction)
                            : "Beer's law, " + std::to_string(beams.size()) + " beams";
  }
  return report;
}

}  // namespace lumvera
