// Adding up the organs of a run.
#include "tools/reports/canopy_summary.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "tools/scene_input/ground_plane.h"

namespace lumvera {

namespace {

// Formats up to three doubles into 160 characters, and snprintf cuts longer output short; a format
// with fewer conversions ignores the trailing zeros.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

}  // namespace

CanopySummary SummariseCanopy(const OrganTable& table, const ObjScene& scene,
                              const CanopyGround& ground) {
  CanopySummary summary;
  // Every row counts as an organ, answered or not, except the ground organ when one was laid.
  summary.organs = table.rows.size() - (ground.ground_organ >= 0 ? 1 : 0);
  for (std::size_t o = 0; o < table.rows.size(); ++o) {
    const OrganRow& row = table.rows[o];
    // Only answered rows add to the totals; per-area light times area turns each row back into its
    // whole light.
    if (!row.answered || static_cast<int>(o) == ground.ground_organ) continue;
    ++summary.answered;
    summary.area += row.area;
    summary.absorbed += row.absorbed_per_area * row.area;
  }
  // A periodic canopy's ground is the domain itself, so its faces are not scanned.
  if (ground.domain_x > 0 && ground.domain_z > 0) {
    summary.ground_x = ground.domain_x;
    summary.ground_z = ground.domain_z;
    return summary;
  }
  // Starting at the largest double and its negative lets the first corner set both bounds.
  double low[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  double high[2] = {-low[0], -low[1]};
  for (const ObjFace& face : scene.faces) {
    // The ground organ's faces are left out by name, so they do not widen the rectangle; nothing
    // is skipped when no ground was laid.
    if (ground.ground_organ >= 0 &&
        scene.organ_names[static_cast<std::size_t>(face.organ)] == GROUND_ORGAN)
      continue;
    for (std::uint32_t i = 0; i < face.corner_count; ++i) {
      const float* p = scene.vertices[scene.corners[face.first_corner + i]].xyz;
      // For k = 0 this reads x (p[0]) and for k = 1 it reads z (p[2]), skipping height; corners
      // (0,0,0), (2,0,0) and (2,1,1) give 2 x 1.
      for (int k = 0; k < 2; ++k) {
        low[k] = std::min(low[k], static_cast<double>(p[2 * k]));
        high[k] = std::max(high[k], static_cast<double>(p[2 * k]));
      }
    }
  }
  // With no faces counted, high stays below low and the ground stays 0 by 0.
  if (high[0] >= low[0]) {
    summary.ground_x = high[0] - low[0];
    summary.ground_z = high[1] - low[1];
  }
  return summary;
}

std::string OrgansLine(const CanopySummary& summary) {
  // "1 organ", otherwise "organs"; the answered count is shown only when some organ went
  // unanswered.
  std::string organs = std::to_string(summary.organs) + " organ" + (summary.organs == 1 ? "" : "s");
  if (summary.answered < summary.organs)
    organs += " (" + std::to_string(summary.answered) + " answered)";
  return organs + Format(", area %.4g, over a ground of %.3g x %.3g", summary.area,
                         summary.ground_x, summary.ground_z);
}

std::vector<std::string> SummaryLines(const CanopySummary& summary, const LightModel& light) {
  std::vector<std::string> lines = {OrgansLine(summary)};
  // With no answered area, the per-area value is 0 rather than a division by zero.
  const double per_area = summary.area > 0 ? summary.absorbed / summary.area : 0;
  std::string absorbed =
      Format("absorbed: %.4g in all, %.4g per unit area", summary.absorbed, per_area);
  if (light.unshaded_leaf > 0)
    absorbed += Format(" (%.3g relative)", per_area / light.unshaded_leaf);
  lines.push_back(absorbed);
  if (light.unshaded_leaf > 0) {
    lines.push_back(Format("an unshaded horizontal black leaf absorbs %.4g per unit area under ",
                           light.unshaded_leaf) +
                    light.description);
    // The light falling on the ground is the unshaded leaf's per-area light times the ground's
    // area; a zero ground leaves out the percentage line.
    const double incoming = light.unshaded_leaf * summary.ground_x * summary.ground_z;
    if (incoming > 0)
      lines.push_back(Format("the canopy absorbed %.3g %% of the light falling on its ground",
                             100 * summary.absorbed / incoming));
  } else {
    lines.push_back("light model: " + light.description);
  }
  return lines;
}

}  // namespace lumvera
