// Gauss-Legendre quadrature of a sky's radiance over the hemisphere, in elevation and
// azimuth, where the solid angle is cos(elevation) d(elevation) d(azimuth).
#include "tools/sky/sky_integral.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/angles.h"

namespace lumvera {

namespace {

// Pieces of half a degree put the quadrature's relative error below 1e-9 for every model
// (CIE skies vary on the scale of 1 / |d|, a third of a radian at the least), far below
// any table's own.
constexpr double FINE_PIECE = PI / 360;

struct Node {
  double x;
  double weight;
};

// Three Gauss-Legendre points on each of `pieces` equal pieces of [low, high].
std::vector<Node> GaussNodes(double low, double high, int pieces) {
  static const double OFFSET = std::sqrt(0.6);
  std::vector<Node> nodes;
  nodes.reserve(static_cast<std::size_t>(pieces) * 3);
  const double width = (high - low) / pieces;
  for (int p = 0; p < pieces; ++p) {
    const double middle = low + (p + 0.5) * width;
    const double half = width / 2;
    nodes.push_back({middle - OFFSET * half, half * 5 / 9});
    nodes.push_back({middle, half * 8 / 9});
    nodes.push_back({middle + OFFSET * half, half * 5 / 9});
  }
  return nodes;
}

}  // namespace

int PiecesOf(double angle, double max_piece) {
  return std::max(1, static_cast<int>(std::ceil(angle / max_piece - 1e-9)));
}

SkyMoments IntegrateSky(const SkyShape& shape, const SkyPatch& patch, int elevation_pieces,
                        int azimuth_pieces) {
  const std::vector<Node> elevations =
      GaussNodes(patch.elevation_low, patch.elevation_high, elevation_pieces);
  const std::vector<Node> azimuths =
      GaussNodes(patch.azimuth_low, patch.azimuth_high, azimuth_pieces);
  std::vector<double> cos_from_sun(azimuths.size());
  for (std::size_t k = 0; k < azimuths.size(); ++k)
    cos_from_sun[k] = std::cos(azimuths[k].x - shape.sun_azimuth);
  SkyMoments moments;
  for (const Node& elevation : elevations) {
    const double cos_zenith = std::sin(elevation.x);
    const double sin_zenith = std::cos(elevation.x);
    const double gradation = SkyGradation(shape, cos_zenith);
    double ring = 0;
    for (std::size_t k = 0; k < azimuths.size(); ++k) {
      const double cos_to_sun =
          shape.cos_sun * cos_zenith + shape.sin_sun * sin_zenith * cos_from_sun[k];
      ring += azimuths[k].weight * SkyIndicatrix(shape, cos_to_sun);
    }
    // The solid angle of the ring is cos(elevation) = sin(zenith) per radian of each.
    const double weight = elevation.weight * ring * gradation * shape.scale * sin_zenith;
    moments.weight += weight;
    moments.cosine += weight * cos_zenith;
  }
  return moments;
}

double ModelMeanCosine(const SkyShape& shape) {
  const SkyPatch hemisphere = {0, PI / 2, 0, 2 * PI};
  const SkyMoments moments =
      IntegrateSky(shape, hemisphere, PiecesOf(PI / 2, FINE_PIECE), PiecesOf(2 * PI, FINE_PIECE));
  return moments.cosine / moments.weight;
}

double MeanRadianceAtZenith(const SkyShape& shape, double zenith) {
  const std::vector<Node> azimuths = GaussNodes(0, 2 * PI, PiecesOf(2 * PI, FINE_PIECE));
  double sum = 0;
  for (const Node& azimuth : azimuths)
    sum += azimuth.weight * SkyRadiance(shape, zenith, azimuth.x);
  return sum / (2 * PI);
}

}  // namespace lumvera
