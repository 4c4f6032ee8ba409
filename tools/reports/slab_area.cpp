// Clipping a triangle to a slab of height: two half-spaces cut it into a convex
// polygon of at most five corners, whose area the cross products give.
#include "tools/reports/slab_area.h"

#include <cmath>

namespace lumvera {

namespace {

struct Polygon {
  double corner[8][3];
  int count = 0;
};

// Keeps the part of in with sign * (y - level) >= 0.
Polygon KeepSide(const Polygon& in, double level, double sign) {
  Polygon out;
  for (int i = 0; i < in.count; ++i) {
    const double* a = in.corner[i];
    const double* b = in.corner[(i + 1) % in.count];
    const double da = sign * (a[1] - level), db = sign * (b[1] - level);
    if (da >= 0) {
      for (int k = 0; k < 3; ++k) out.corner[out.count][k] = a[k];
      ++out.count;
    }
    if ((da >= 0) != (db >= 0)) {
      const double t = da / (da - db);
      for (int k = 0; k < 3; ++k) out.corner[out.count][k] = a[k] + t * (b[k] - a[k]);
      out.corner[out.count][1] = level;
      ++out.count;
    }
  }
  return out;
}

double PolygonArea(const Polygon& p) {
  double n[3] = {0, 0, 0};
  for (int i = 1; i + 1 < p.count; ++i) {
    double u[3], v[3];
    for (int k = 0; k < 3; ++k) {
      u[k] = p.corner[i][k] - p.corner[0][k];
      v[k] = p.corner[i + 1][k] - p.corner[0][k];
    }
    // The polygon is plane and convex: its fan's normals all point one way.
    n[0] += u[1] * v[2] - u[2] * v[1];
    n[1] += u[2] * v[0] - u[0] * v[2];
    n[2] += u[0] * v[1] - u[1] * v[0];
  }
  return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

}  // namespace

double TriangleAreaBetween(const double corners[3][3], double low, double high) {
  Polygon p;
  p.count = 3;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) p.corner[i][k] = corners[i][k];
  const double y0 = corners[0][1];
  if (y0 == corners[1][1] && y0 == corners[2][1])
    return y0 >= low && y0 < high ? PolygonArea(p) : 0;
  if (std::isfinite(low)) p = KeepSide(p, low, 1);
  if (std::isfinite(high)) p = KeepSide(p, high, -1);
  return p.count >= 3 ? PolygonArea(p) : 0;
}

}  // namespace lumvera
