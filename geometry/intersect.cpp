// Ray against one triangle or four-sided polygon: the plane first, then the
// inside test in the two coordinates the primitive's axis keeps.
#include "geometry/intersect.h"

#include "geometry/primitive.h"

float IntersectPrimitive(const float origin[3], const float direction[3], float max_t,
                         const Primitive* primitive, float normal_out[3]) {
  if (primitive == nullptr) return -1.0f;
  int vertex_count;
  if (primitive->type == PRIM_POLYGON)
    vertex_count = 4;
  else if (primitive->type == PRIM_TRIANGLE)
    vertex_count = 3;
  else
    return -1.0f;

  const float* n = primitive->normal;
  const float* v = primitive->vertices;
  const float denominator = direction[0] * n[0] + direction[1] * n[1] + direction[2] * n[2];
  if (denominator == 0.0f) return -1.0f;
  const float t = ((n[0] * v[0] + n[1] * v[1] + n[2] * v[2]) -
                   (n[0] * origin[0] + n[1] * origin[1] + n[2] * origin[2])) /
                  denominator;
  if (t > max_t || t < 0.0f) return -1.0f;

  // Axis 0 keeps (y, z), axis 1 keeps (z, x), axis 2 keeps (x, y).
  const int u = primitive->axis == 0 ? 1 : (primitive->axis == 1 ? 2 : 0);
  const int w = primitive->axis == 0 ? 2 : (primitive->axis == 1 ? 0 : 1);
  const float point[2] = {origin[u] + t * direction[u], origin[w] + t * direction[w]};
  float vert[8];
  for (int k = 0; k < vertex_count; k++) {
    vert[2 * k] = v[3 * k + u];
    vert[2 * k + 1] = v[3 * k + w];
  }
  const bool inside =
      vertex_count == 4 ? InsideQuadrilateral(point, vert) : InsideTriangle(point, vert);
  if (!inside) return -1.0f;

  normal_out[0] = n[0];
  normal_out[1] = n[1];
  normal_out[2] = n[2];
  return t > 0.0f ? t : -1.0f;
}
