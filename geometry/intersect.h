// The test of a ray against one primitive: two-sided, single precision, and
// free of allocation, for the innermost loop of the ray walk.
#pragma once

struct Primitive;

// The ray parameter t (in units of direction's length) where the ray meets the
// primitive, or -1 when it misses, when t is 0 or when t > max_t. On a hit in
// the outline, normal_out receives the primitive's stored normal.
float IntersectPrimitive(const float origin[3], const float direction[3], float max_t,
                         const Primitive* primitive, float normal_out[3]);

// +1 when the 2D point lies on the non-negative side of the edge a->b, else -1.
int EdgeSign(const float point[2], const float a[2], const float b[2]);
// vert holds three (u, v) pairs; inside when all edge signs agree.
bool InsideTriangle(const float point[2], const float vert[6]);
// vert holds four (u, v) pairs; inside when all edge signs agree.
bool InsideQuadrilateral(const float point[2], const float vert[8]);
