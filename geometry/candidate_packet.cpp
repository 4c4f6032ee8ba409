// Filling the lanes of a candidate packet, and the margin that keeps its box
// test from ever turning away a point the edge tests would take.
#include "geometry/candidate_packet.h"

#include <cmath>
#include <limits>

#include "geometry/grid.h"

namespace {

// The relative rounding of one single-precision operation.
constexpr double FLOAT_ROUNDING = 6e-8;

// How far outside the outline's box a point must lie before the edge tests,
// evaluated in single precision, cannot call it inside. An edge test rounds
// by a few roundings of the squared coordinates; a point at distance D from
// the outline lies at least D sin(a/2) outside some edge, a being the
// outline's smallest angle. Outlines too thin for that bound get no margin
// that ever excludes anything.
double OutlineMargin(const IntersectionRecord& r, double scale) {
  const int n = r.corners;
  double shortest = std::numeric_limits<double>::infinity();
  double smallest_sine = 1.0;
  for (int k = 0; k < n; ++k) {
    const int prev = (k + n - 1) % n;
    const int next = (k + 1) % n;
    const double in_u = r.vert[2 * k] - r.vert[2 * prev];
    const double in_w = r.vert[2 * k + 1] - r.vert[2 * prev + 1];
    const double out_u = r.vert[2 * next] - r.vert[2 * k];
    const double out_w = r.vert[2 * next + 1] - r.vert[2 * k + 1];
    const double in_length = std::sqrt(in_u * in_u + in_w * in_w);
    const double out_length = std::sqrt(out_u * out_u + out_w * out_w);
    if (!(in_length > 0) || !(out_length > 0)) return std::numeric_limits<double>::infinity();
    if (out_length < shortest) shortest = out_length;
    const double sine = std::fabs(in_u * out_w - in_w * out_u) / (in_length * out_length);
    if (sine < smallest_sine) smallest_sine = sine;
  }
  // sin(a/2) from sin a, for the angle a below a right angle, which the
  // smallest angle of a triangle or convex quadrilateral is.
  const double cosine = std::sqrt(1 - std::fmin(1.0, smallest_sine * smallest_sine));
  const double half_angle_sine = std::sqrt((1 - cosine) / 2);
  if (!(half_angle_sine > 1e-3)) return std::numeric_limits<double>::infinity();
  const double rounding = 16 * FLOAT_ROUNDING * (1 + scale * scale);
  return GRID_MARGIN + rounding / (shortest * half_angle_sine);
}

}  // namespace

void SetPacketLane(PacketPlanes& planes, PacketOutlines& outlines, int lane,
                   const IntersectionRecord* record, std::uint32_t id, const Primitive* primitive,
                   double scale) {
  const bool usable = record != nullptr && record->corners != 0;
  for (int i = 0; i < 3; ++i) planes.normal[i][lane] = usable ? record->normal[i] : 0.0f;
  planes.plane[lane] = usable ? record->plane : 0.0f;
  const int corners = usable ? record->corners : 0;
  for (int k = 0; k < 4; ++k) {
    // A triangle closes with its first vertex.
    const int from = k < corners ? k : 0;
    outlines.vert[2 * k][lane] = usable ? record->vert[2 * from] : 0.0f;
    outlines.vert[2 * k + 1][lane] = usable ? record->vert[2 * from + 1] : 0.0f;
  }
  outlines.triangle[lane] = corners == 3 ? -1 : 0;
  outlines.id[lane] = id;
  outlines.primitive[lane] = usable ? primitive : nullptr;

  const float inf = std::numeric_limits<float>::infinity();
  double low[2] = {inf, inf};
  double high[2] = {-inf, -inf};
  for (int k = 0; k < corners; ++k) {
    for (int c = 0; c < 2; ++c) {
      low[c] = std::fmin(low[c], record->vert[2 * k + c]);
      high[c] = std::fmax(high[c], record->vert[2 * k + c]);
    }
  }
  const double margin = usable ? OutlineMargin(*record, scale) : 0.0;
  for (int c = 0; c < 2; ++c) {
    // Rounded outward, so that the margin is never lost to the float.
    planes.box[2 * c][lane] =
        usable ? std::nextafter(static_cast<float>(low[c] - margin), -inf) : inf;
    planes.box[2 * c + 1][lane] =
        usable ? std::nextafter(static_cast<float>(high[c] + margin), inf) : -inf;
  }
}
