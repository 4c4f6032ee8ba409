// The test of a ray against one primitive: two-sided, single precision, and
// free of allocation, for the innermost loop of the ray walk.
#pragma once

#include <cstdint>

namespace lumvera {

struct Primitive;

// What the test reads of one primitive, computed once and laid out in one
// cache line: the walk tests many candidates per ray and none of them needs
// the primitive record itself.
struct alignas(64) IntersectionRecord {
  float normal[3];
  float plane;     // normal . first vertex, summed as the test has always done
  float vert[8];   // the vertices projected to (u, w), in order
  std::uint8_t u;  // the two coordinates the projection keeps
  std::uint8_t w;
  std::uint8_t corners;  // 3 or 4; 0 for a type that is never hit
};
static_assert(sizeof(IntersectionRecord) == 64, "one record per cache line");

// The record of a primitive.
IntersectionRecord MakeIntersectionRecord(const Primitive& prim);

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

// The plane and inside test on a record: true when the ray meets the plane
// at 0 <= t <= max_t inside the outline, with t set. Inline, for the walk's
// inner loop.
inline bool MeetsOutline(const float origin[3], const float direction[3], float max_t,
                         const IntersectionRecord& r, float* t_out) {
  if (r.corners == 0) return false;
  const float* n = r.normal;
  const float denominator = direction[0] * n[0] + direction[1] * n[1] + direction[2] * n[2];
  if (denominator == 0.0f) return false;
  const float t =
      (r.plane - (n[0] * origin[0] + n[1] * origin[1] + n[2] * origin[2])) / denominator;
  if (t > max_t || t < 0.0f) return false;
  const float point[2] = {origin[r.u] + t * direction[r.u], origin[r.w] + t * direction[r.w]};
  *t_out = t;
  return r.corners == 4 ? InsideQuadrilateral(point, r.vert) : InsideTriangle(point, r.vert);
}

// The ray parameter t where the ray meets the record's primitive, or -1 when
// it misses, when t is 0 or when t > max_t.
inline float IntersectRecord(const float origin[3], const float direction[3], float max_t,
                             const IntersectionRecord& r) {
  float t;
  if (!MeetsOutline(origin, direction, max_t, r, &t)) return -1.0f;
  return t > 0.0f ? t : -1.0f;
}

}  // namespace lumvera
