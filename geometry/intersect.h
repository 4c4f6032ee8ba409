// The test of a ray against one primitive: two-sided, single precision, and
// free of allocation, for the innermost loop of the ray walk.
#pragma once

struct Primitive;

// The ray parameter t (in units of direction's length) where the ray meets the
// primitive, or -1 when it misses, when t is 0 or when t > max_t. On a hit in
// the outline, normal_out receives the primitive's stored normal.
float IntersectPrimitive(const float origin[3], const float direction[3], float max_t,
                         const Primitive* primitive, float normal_out[3]);

// The inside tests are inline: they run for every primitive a ray meets.

// +1 when the 2D point lies on the non-negative side of the edge a->b, else -1.
inline int EdgeSign(const float point[2], const float a[2], const float b[2]) {
  const float value =
      point[0] * (b[1] - a[1]) + point[1] * (a[0] - b[0]) + (b[0] * a[1] - b[1] * a[0]);
  return value >= 0.0f ? 1 : -1;
}

// vert holds three (u, v) pairs; inside when all edge signs agree.
inline bool InsideTriangle(const float point[2], const float vert[6]) {
  const int s0 = EdgeSign(point, vert, vert + 2);
  const int s1 = EdgeSign(point, vert + 2, vert + 4);
  if (s1 != s0) return false;
  return EdgeSign(point, vert + 4, vert) == s1;
}

// vert holds four (u, v) pairs; inside when all edge signs agree.
inline bool InsideQuadrilateral(const float point[2], const float vert[8]) {
  const int s0 = EdgeSign(point, vert, vert + 2);
  if (EdgeSign(point, vert + 2, vert + 4) != s0) return false;
  if (EdgeSign(point, vert + 4, vert + 6) != s0) return false;
  return EdgeSign(point, vert + 6, vert) == s0;
}
