// Cutting the canopy into layers of height and adding up each layer's leaves and light.
#include "tools/reports/layer_profile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/reports/slab_area.h"

namespace lumvera {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// The i-th triangle of the fan from corner 0 has corners 0, i and i + 1; callers run i from 1 to
// corner_count - 2, so a quad gives (0,1,2) and (0,2,3), and a face of fewer than three corners
// gives none.
void FanTriangle(const ObjScene& scene, const ObjFace& face, std::uint32_t i, double t[3][3]) {
  const std::uint32_t index[3] = {0, i, i + 1};
  for (int c = 0; c < 3; ++c) {
    const float* p = scene.vertices[scene.corners[face.first_corner + index[c]]].xyz;
    for (int k = 0; k < 3; ++k) t[c][k] = p[k];
  }
}

void HeightRange(const ObjScene& scene, const std::vector<Organ>& organs, double& low,
                 double& high) {
  low = INF;
  high = -INF;
  for (const Organ& organ : organs) {
    for (std::size_t f : organ.faces) {
      const ObjFace& face = scene.faces[f];
      for (std::uint32_t i = 0; i < face.corner_count; ++i) {
        const double y = scene.vertices[scene.corners[face.first_corner + i]].xyz[1];
        low = std::min(low, y);
        high = std::max(high, y);
      }
    }
  }
  // With no faces, low stays infinite and high negative infinite, so the range falls back to 0..0
  // and then to 0..1.
  if (!(low <= high)) low = high = 0;
  // A level canopy still gets layers of some height.
  if (high == low) high = low + 1;
}

}  // namespace

LayerProfile MakeLayerProfile(const ObjScene& scene, const std::vector<Organ>& organs,
                              const std::vector<OrganLight>& light, int count) {
  LayerProfile profile;
  // A count below 1 becomes a single layer.
  count = std::max(count, 1);
  double low = 0, high = 0;
  HeightRange(scene, organs, low, high);
  const double step = (high - low) / count;
  profile.layers.resize(static_cast<std::size_t>(count));
  for (int l = 0; l < count; ++l) {
    profile.layers[l].bottom = low + l * step;
    // The last top is set to high itself, so rounding in low + count * step cannot leave it short
    // of the range.
    profile.layers[l].top = l + 1 == count ? high : low + (l + 1) * step;
    // Beer's law stays NaN until AddBeerLaw fills it.
    profile.layers[l].beer = std::nan("");
  }
  std::vector<double> variance(profile.layers.size(), 0);
  std::vector<double> area(profile.layers.size());
  for (std::size_t o = 0; o < organs.size(); ++o) {
    // area holds the current organ's area per layer, so it is cleared before each organ.
    std::fill(area.begin(), area.end(), 0);
    for (std::size_t f : organs[o].faces) {
      const ObjFace& face = scene.faces[f];
      for (std::uint32_t i = 1; i + 1 < face.corner_count; ++i) {
        double t[3][3];
        FanTriangle(scene, face, i, t);
        // The lowest and highest layers reach beyond the range, so no sliver is lost.
        for (int l = 0; l < count; ++l)
          area[l] += TriangleAreaBetween(t, l == 0 ? -INF : profile.layers[l].bottom,
                                         l + 1 == count ? INF : profile.layers[l].top);
      }
    }
    // Organs past the end of light count as unanswered: they add leaf area but no light and no
    // error.
    const bool lit = o < light.size() && light[o].answered;
    // The organ's error per unit of its area; a layer holding part of the area takes that part of
    // the error, so a wall of area 1 and error 0.08, half in each of two layers, gives 0.04 to
    // each.
    const double share_error = lit && organs[o].area > 0 ? light[o].error / organs[o].area : 0;
    for (std::size_t l = 0; l < area.size(); ++l) {
      profile.layers[l].leaf_area += area[l];
      // Skipping layers the organ does not reach keeps a NaN error from spreading to them, while a
      // layer it does reach becomes NaN.
      if (!lit || area[l] == 0) continue;
      profile.layers[l].absorbed += light[o].per_area * area[l];
      // Each organ's part is squared once per layer and the squares are summed across organs, as
      // independent errors; the root is taken below.
      variance[l] += share_error * area[l] * share_error * area[l];
    }
  }
  for (std::size_t l = 0; l < area.size(); ++l) profile.layers[l].error = std::sqrt(variance[l]);
  return profile;
}

double MeanProjection(const ObjScene& scene, const std::vector<Organ>& organs, const double d[3]) {
  double projected = 0, total = 0;
  for (const Organ& organ : organs) {
    for (std::size_t f : organ.faces) {
      const ObjFace& face = scene.faces[f];
      for (std::uint32_t i = 1; i + 1 < face.corner_count; ++i) {
        double t[3][3];
        FanTriangle(scene, face, i, t);
        double u[3], v[3];
        for (int k = 0; k < 3; ++k) {
          u[k] = t[1][k] - t[0][k];
          v[k] = t[2][k] - t[0][k];
        }
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                             u[0] * v[1] - u[1] * v[0]};
        // |n| is twice the area, so n . d is twice the projected area.
        projected += std::fabs(n[0] * d[0] + n[1] * d[1] + n[2] * d[2]);
        total += std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      }
    }
  }
  // The factor two in both sums cancels; level squares of area 4 and 1 project fully downward and
  // a unit wall not at all, giving 5 / 6, and no area gives 0.
  return total > 0 ? projected / total : 0;
}

void AddBeerLaw(LayerProfile& profile, double ground_area, double incident, double absorptance,
                const std::vector<BeerBeam>& beams) {
  // A ground area that is zero, negative or NaN leaves every layer's beer NaN.
  if (!(ground_area > 0)) return;
  double above = 0;  // leaf area index above the current layer's top
  // Walks from the top layer down, so above is the leaf area index of every layer already passed;
  // over a ground of 4, a top layer of area 1.5 goes from 0 to 0.375.
  for (std::size_t i = profile.layers.size(); i-- > 0;) {
    ProfileLayer& layer = profile.layers[i];
    const double below = above + layer.leaf_area / ground_area;
    double share = 0;
    for (const BeerBeam& beam : beams)
      share +=
          beam.share * (std::exp(-beam.extinction * above) - std::exp(-beam.extinction * below));
    // Each beam gives the share of its light stopped between this layer's top and bottom; the
    // shares are summed, then scaled by the incident light and the absorptance.
    layer.beer = incident * absorptance * share;
    above = below;
  }
}

}  // namespace lumvera
