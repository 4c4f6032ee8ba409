// Cutting triangles at a periodic domain's sides and wrapping the pieces.
#include "lumvera/periodic_wrap.h"

#include <array>
#include <cmath>

#include "geometry/vector.h"

namespace lumvera {

namespace {

using Point = std::array<double, 3>;
using Polygon = std::vector<Point>;

// The axes that wrap around: x and z.
constexpr int WRAPPED_AXES[2] = {0, 2};

// A fan triangle smaller than this share of its source is rounding, not leaf.
constexpr double SLIVER = 1e-9;

// The part of the polygon on one side of the plane p[axis] = at: above it
// (keep_above) or below it. Points on the plane belong to both sides, and
// the points made on the plane lie exactly on it.
Polygon Clip(const Polygon& polygon, int axis, double at, bool keep_above) {
  Polygon out;
  const auto inside = [&](const Point& p) { return keep_above ? p[axis] >= at : p[axis] <= at; };
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point& a = polygon[i];
    const Point& b = polygon[(i + 1) % polygon.size()];
    const bool a_in = inside(a), b_in = inside(b);
    if (a_in) out.push_back(a);
    if (a_in != b_in) {
      const double t = (at - a[axis]) / (b[axis] - a[axis]);
      Point cut;
      for (int c = 0; c < 3; ++c) cut[c] = a[c] + t * (b[c] - a[c]);
      cut[axis] = at;
      out.push_back(cut);
    }
  }
  return out;
}

// The float of a coordinate moved into the domain, held inside its faces as
// InsideDomain sees them despite rounding.
float IntoSide(double value, float low, float high) {
  const float f = static_cast<float>(value);
  return f < low ? low : f > high ? high : f;
}

struct Side {
  float low, high;     // as InsideDomain has them
  double start, size;  // the period
};

Side SideOf(const Domain& domain, int axis) {
  const float low = domain.position[axis];
  const float high = domain.position[axis] + domain.size[axis];
  return {low, high, low, domain.size[axis]};
}

// The periods a triangle's coordinates span on one axis: first and last.
void Periods(const float* v, int axis, const Side& side, long& first, long& last) {
  double low = v[axis], high = v[axis];
  for (int k = 1; k < 3; ++k) {
    low = std::fmin(low, v[3 * k + axis]);
    high = std::fmax(high, v[3 * k + axis]);
  }
  first = static_cast<long>(std::floor((low - side.start) / side.size));
  last = static_cast<long>(std::ceil((high - side.start) / side.size)) - 1;
  if (last < first) last = first;
}

bool InsideSides(const float* v, const Side sides[2]) {
  for (int k = 0; k < 3; ++k) {
    for (int a = 0; a < 2; ++a) {
      const float c = v[3 * k + WRAPPED_AXES[a]];
      if (!(c >= sides[a].low && c <= sides[a].high)) return false;
    }
  }
  return true;
}

// The piece of the triangle in period (i, j), moved into the domain and
// fanned into triangles.
void AddPiece(const float* v, long i, long j, const Side sides[2], double min_area,
              std::size_t source, WrappedTriangles& out) {
  Polygon piece;
  for (int k = 0; k < 3; ++k) piece.push_back({v[3 * k], v[3 * k + 1], v[3 * k + 2]});
  const long periods[2] = {i, j};
  for (int a = 0; a < 2 && piece.size() >= 3; ++a) {
    const int axis = WRAPPED_AXES[a];
    const double low = sides[a].start + static_cast<double>(periods[a]) * sides[a].size;
    piece = Clip(piece, axis, low, true);
    if (piece.size() >= 3) piece = Clip(piece, axis, low + sides[a].size, false);
  }
  if (piece.size() < 3) return;
  std::vector<float> corners;
  for (const Point& p : piece) {
    float corner[3] = {0, static_cast<float>(p[1]), 0};
    for (int a = 0; a < 2; ++a) {
      const int axis = WRAPPED_AXES[a];
      corner[axis] = IntoSide(p[axis] - static_cast<double>(periods[a]) * sides[a].size,
                              sides[a].low, sides[a].high);
    }
    corners.insert(corners.end(), corner, corner + 3);
  }
  for (std::size_t k = 1; k + 1 < piece.size(); ++k) {
    float triangle[9];
    for (int c = 0; c < 3; ++c) {
      triangle[c] = corners[c];
      triangle[3 + c] = corners[3 * k + c];
      triangle[6 + c] = corners[3 * (k + 1) + c];
    }
    if (!(ParallelogramArea(triangle) / 2 > min_area)) continue;
    out.triangles.insert(out.triangles.end(), triangle, triangle + 9);
    out.source.push_back(source);
  }
}

}  // namespace

WrappedTriangles WrapTriangles(const std::vector<float>& triangles, const Domain& domain) {
  WrappedTriangles out;
  const Side sides[2] = {SideOf(domain, 0), SideOf(domain, 2)};
  out.triangles.reserve(triangles.size());
  out.source.reserve(triangles.size() / 9);
  for (std::size_t t = 0; t * 9 + 8 < triangles.size(); ++t) {
    const float* v = &triangles[t * 9];
    if (InsideSides(v, sides)) {
      out.triangles.insert(out.triangles.end(), v, v + 9);
      out.source.push_back(t);
      continue;
    }
    ++out.moved;
    long first[2], last[2];
    for (int a = 0; a < 2; ++a) Periods(v, WRAPPED_AXES[a], sides[a], first[a], last[a]);
    const double min_area = SLIVER * ParallelogramArea(v) / 2;
    for (long i = first[0]; i <= last[0]; ++i)
      for (long j = first[1]; j <= last[1]; ++j) AddPiece(v, i, j, sides, min_area, t, out);
  }
  return out;
}

std::vector<SceneOrgan> WrappedOrgans(const std::vector<SceneOrgan>& organs,
                                      const std::vector<std::size_t>& source) {
  std::vector<SceneOrgan> wrapped = organs;
  std::size_t piece = 0;
  for (SceneOrgan& organ : wrapped) {
    const std::size_t end = organ.first_triangle + organ.triangle_count;
    while (piece < source.size() && source[piece] < organ.first_triangle) ++piece;
    organ.first_triangle = piece;
    while (piece < source.size() && source[piece] < end) ++piece;
    organ.triangle_count = piece - organ.first_triangle;
  }
  return wrapped;
}

void FoldPieceLight(const std::vector<std::size_t>& source, const std::vector<SceneOrgan>& organs,
                    LightResult& result) {
  const std::size_t n = static_cast<std::size_t>(result.samples);
  std::size_t triangles = 0;
  for (const SceneOrgan& organ : organs) triangles += organ.triangle_count;
  std::vector<double> light(triangles * n, 0.0);
  for (std::size_t p = 0; p < source.size() && (p + 1) * n <= result.primitive_light.size(); ++p)
    for (std::size_t k = 0; k < n; ++k)
      light[source[p] * n + k] += result.primitive_light[p * n + k];
  result.primitive_light = std::move(light);
  result.primitive_organ.clear();
  for (std::size_t o = 0; o < organs.size(); ++o)
    result.primitive_organ.insert(result.primitive_organ.end(), organs[o].triangle_count,
                                  static_cast<std::int32_t>(o));
}

}  // namespace lumvera
