// Ray against one triangle or four-sided polygon: the plane first, then the
// inside test in the two coordinates the primitive's axis keeps.
#include "geometry/intersect.h"

#include "geometry/primitive.h"

namespace lumvera {

IntersectionRecord MakeIntersectionRecord(const Primitive& prim) {
  IntersectionRecord r = {};
  r.corners = static_cast<std::uint8_t>(PrimitiveCorners(prim));
  const float* n = prim.normal;
  const float* v = prim.vertices;
  for (int i = 0; i < 3; ++i) r.normal[i] = n[i];
  r.plane = n[0] * v[0] + n[1] * v[1] + n[2] * v[2];
  // Axis 0 keeps (y, z), axis 1 keeps (z, x), axis 2 keeps (x, y).
  r.u = prim.axis == 0 ? 1 : (prim.axis == 1 ? 2 : 0);
  r.w = prim.axis == 0 ? 2 : (prim.axis == 1 ? 0 : 1);
  for (int k = 0; k < r.corners; ++k) {
    r.vert[2 * k] = v[3 * k + r.u];
    r.vert[2 * k + 1] = v[3 * k + r.w];
  }
  return r;
}

}  // namespace lumvera
