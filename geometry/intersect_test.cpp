// Tests of the ray-primitive intersection: the documented cases, the edge
// rule, degenerate primitives, and agreement with a double-precision
// reference on many random rays.
#include "geometry/intersect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/primitive.h"
#include "light/light_scene.h"
#include "tests/reference/cell_chains.h"

namespace lumvera {

namespace {

class IntersectTest : public testing::Test {
 protected:
  void SetUp() override { ResetPrimitiveList(field_primitives); }
  const Primitive* Make(std::uint8_t type, std::initializer_list<float> v) {
    AddPrimitive(scene.settings, scene.messages, type, static_cast<int>(v.size()), field_primitives,
                 v.begin());
    return LastPrimitive(field_primitives);
  }

  LightScene scene;
  PrimitiveList& field_primitives = scene.field_primitives;
};

TEST_F(IntersectTest, DocumentedCases) {
  const Primitive* tri = Make(PRIM_TRIANGLE, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  struct Case {
    const char* what;
    float origin[3];
    float direction[3];
    float max_t;
    float t;
  };
  const Case cases[] = {
      {"from above", {0.25f, 0.25f, 1}, {0, 0, -1}, 10, 1},
      {"from below", {0.25f, 0.25f, -1}, {0, 0, 1}, 10, 1},
      {"beyond max_t", {0.25f, 0.25f, 1}, {0, 0, -1}, 0.5f, -1},
      {"max_t inclusive", {0.25f, 0.25f, 1}, {0, 0, -1}, 1, 1},
      {"long direction", {0.25f, 0.25f, 1}, {0, 0, -4}, 10, 0.25f},
      {"behind the origin", {0.25f, 0.25f, 1}, {0, 0, 1}, 10, -1},
      {"parallel", {-1, 0.25f, 0}, {1, 0, 0}, 10, -1},
      {"outside the outline", {0.75f, 0.75f, 1}, {0, 0, -1}, 10, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float normal[3] = {7, 7, 7};
    EXPECT_EQ(IntersectPrimitive(c.origin, c.direction, c.max_t, tri, normal), c.t);
    if (c.t > 0) {
      EXPECT_EQ(normal[0], 0.0f);
      EXPECT_EQ(normal[1], 0.0f);
      EXPECT_EQ(normal[2], 1.0f);  // as stored, whichever side was struck
    } else {
      EXPECT_EQ(normal[0], 7.0f);
    }
  }
}

TEST_F(IntersectTest, StartOnThePlaneIsNoHit) {
  const Primitive* tri = Make(PRIM_TRIANGLE, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  const float origin[3] = {0.25f, 0.25f, 0};
  const float direction[3] = {0, 0.3f, 1};
  float normal[3] = {7, 7, 7};
  EXPECT_EQ(IntersectPrimitive(origin, direction, 10, tri, normal), -1.0f);
  EXPECT_EQ(normal[2], 1.0f);  // the point was inside, so the normal was written
}

TEST_F(IntersectTest, NoPrimitiveOrUnknownType) {
  const float origin[3] = {0.25f, 0.25f, 1};
  const float direction[3] = {0, 0, -1};
  float normal[3];
  EXPECT_EQ(IntersectPrimitive(origin, direction, 10, nullptr, normal), -1.0f);
  const Primitive* odd = Make(3, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  EXPECT_EQ(IntersectPrimitive(origin, direction, 10, odd, normal), -1.0f);
}

TEST_F(IntersectTest, ZeroOnAnEdgeCountsAsPositive) {
  // Interior of the first winding gives -1, so its edge point is outside; the
  // reversed winding's interior gives +1 and takes the edge point in.
  const Primitive* negative = Make(PRIM_TRIANGLE, {0, 0, 0, 1, 0, 0, 0, 1, 0});
  const Primitive* positive = Make(PRIM_TRIANGLE, {0, 0, 0, 0, 1, 0, 1, 0, 0});
  const float origin[3] = {0.5f, 0, 1};
  const float direction[3] = {0, 0, -1};
  float normal[3];
  EXPECT_EQ(IntersectPrimitive(origin, direction, 10, negative, normal), -1.0f);
  EXPECT_EQ(IntersectPrimitive(origin, direction, 10, positive, normal), 1.0f);

  const float point[2] = {0.5f, 0};
  const float a[2] = {0, 0};
  const float b[2] = {1, 0};
  const float above[2] = {0.5f, 0.5f};
  EXPECT_EQ(EdgeSign(point, a, b), 1);
  EXPECT_EQ(EdgeSign(above, a, b), -1);
  EXPECT_EQ(EdgeSign(above, b, a), 1);
}

TEST_F(IntersectTest, InsideTestsForBothWindings) {
  const float square[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  const float square_reversed[8] = {0, 0, 0, 1, 1, 1, 1, 0};
  const float triangle[6] = {0, 0, 1, 0, 0, 1};
  struct Case {
    float point[2];
    bool in_square;
    bool in_triangle;
  };
  const Case cases[] = {
      {{0.5f, 0.5f}, true, false},   {{0.2f, 0.2f}, true, true},  {{1.5f, 0.5f}, false, false},
      {{-0.1f, 0.5f}, false, false}, {{0.9f, 0.05f}, true, true}, {{0.5f, -0.5f}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point[0] << "," << c.point[1]);
    EXPECT_EQ(InsideQuadrilateral(c.point, square), c.in_square);
    EXPECT_EQ(InsideQuadrilateral(c.point, square_reversed), c.in_square);
    EXPECT_EQ(InsideTriangle(c.point, triangle), c.in_triangle);
  }
}

TEST_F(IntersectTest, DegeneratePrimitivesAreNeverHit) {
  const Primitive* prims[] = {
      Make(PRIM_TRIANGLE, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}),
      Make(PRIM_TRIANGLE, {0, 0, 0, 1, 2, 3, 2, 4, 6}),
      Make(PRIM_POLYGON, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}),
  };
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-1.0f, 2.0f);
  for (const Primitive* prim : prims) {
    for (int i = 0; i < 2000; i++) {
      const float origin[3] = {coordinate(random), coordinate(random), coordinate(random)};
      // Aimed straight at the first vertex.
      const float direction[3] = {prim->vertices[0] - origin[0], prim->vertices[1] - origin[1],
                                  prim->vertices[2] - origin[2]};
      float normal[3];
      ASSERT_EQ(IntersectPrimitive(origin, direction, 1e9f, prim, normal), -1.0f);
    }
  }
}

TEST_F(IntersectTest, RhombusOfAPModule) {
  // The rhombus of 'P' with w = 1, h = 2 at the origin, heading +y, up +z:
  // vertices (0,0,0), (1,1,0), (0,2,0), (-1,1,0) (side = heading x up = +x).
  const Primitive* rhombus = Make(PRIM_POLYGON, {0, 0, 0, 1, 1, 0, 0, 2, 0, -1, 1, 0});
  const float down[3] = {0, 0, -1};
  float normal[3];
  const float centre[3] = {0, 1, 1};
  EXPECT_EQ(IntersectPrimitive(centre, down, 10, rhombus, normal), 1.0f);
  const float corner[3] = {0.8f, 0.3f, 1};  // inside the box, outside the edges
  EXPECT_EQ(IntersectPrimitive(corner, down, 10, rhombus, normal), -1.0f);
}

// Double-precision reference: plane of the stored normal, inside when
// every edge turns the same way about the normal; `margin` is the smallest
// distance of the hit to an edge line.
struct Reference {
  bool hit;
  double t;
  double margin;
  double cosine;  // |direction . normal| / |direction|
};

Reference ReferenceHit(const Primitive& prim, const float o[3], const float d[3], float max_t) {
  const int n = prim.type == PRIM_POLYGON ? 4 : 3;
  double p[4][3];
  for (int k = 0; k < n; k++)
    for (int c = 0; c < 3; c++) p[k][c] = prim.vertices[3 * k + c];
  auto sub = [](const double* a, const double* b, double* out) {
    for (int c = 0; c < 3; c++) out[c] = a[c] - b[c];
  };
  auto cross = [](const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
  };
  auto dot = [](const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  // The plane is the stored normal through the first vertex: the reference
  // checks the test's own arithmetic, not the rounding of the normal.
  const double normal[3] = {prim.normal[0], prim.normal[1], prim.normal[2]};
  const double origin[3] = {o[0], o[1], o[2]};
  const double direction[3] = {d[0], d[1], d[2]};
  Reference r = {false, -1, 1e9, 0};
  const double denominator = dot(direction, normal);
  r.cosine = std::fabs(denominator) / std::sqrt(dot(direction, direction));
  if (denominator == 0) return r;
  r.t = (dot(normal, p[0]) - dot(normal, origin)) / denominator;
  if (r.t <= 0 || r.t > max_t) return r;
  double point[3];
  for (int c = 0; c < 3; c++) point[c] = origin[c] + r.t * direction[c];
  int sign = 0;
  bool inside = true;
  for (int k = 0; k < n; k++) {
    double edge[3], to_point[3], turn[3];
    sub(p[(k + 1) % n], p[k], edge);
    sub(point, p[k], to_point);
    cross(edge, to_point, turn);
    const double side = dot(turn, normal);
    r.margin = std::min(r.margin, std::fabs(side) / std::sqrt(dot(edge, edge)));
    const int s = side >= 0 ? 1 : -1;
    if (sign != 0 && s != sign) inside = false;
    sign = s;
  }
  r.hit = inside;
  return r;
}

TEST_F(IntersectTest, AgreesWithDoublePrecisionReference) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  int hits = 0;
  int compared = 0;
  int skipped = 0;
  for (int i = 0; i < 20000; i++) {
    ResetPrimitiveList(field_primitives);
    const Primitive* prim;
    if (i % 2 == 0) {
      prim =
          Make(PRIM_TRIANGLE, {unit(random), unit(random), unit(random), unit(random), unit(random),
                               unit(random), unit(random), unit(random), unit(random)});
    } else {
      // A convex planar quadrilateral: four points on an ellipse at rising angles.
      float centre[3] = {unit(random), unit(random), unit(random)};
      float a[3] = {unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f};
      float b[3] = {unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f};
      float angles[4];
      for (float& angle : angles) angle = unit(random) * 6.2831853f;
      std::sort(angles, angles + 4);
      float v[12];
      for (int k = 0; k < 4; k++)
        for (int c = 0; c < 3; c++)
          v[3 * k + c] = centre[c] + std::cos(angles[k]) * a[c] + std::sin(angles[k]) * b[c];
      AddPrimitive(scene.settings, scene.messages, PRIM_POLYGON, 12, field_primitives, v);
      prim = LastPrimitive(field_primitives);
    }
    if (prim->normal[0] == 0 && prim->normal[1] == 0 && prim->normal[2] == 0) continue;
    for (int j = 0; j < 10; j++) {
      const float origin[3] = {unit(random) * 3 - 1, unit(random) * 3 - 1, unit(random) * 3 - 1};
      // Aimed near a point between the first three vertices, with a length
      // that is not 1.
      const float w1 = unit(random);
      const float w2 = unit(random) * (1 - w1);
      const float scale = 0.5f + 1.5f * unit(random);
      float direction[3];
      for (int c = 0; c < 3; c++) {
        const float* v = prim->vertices;
        const float target = v[c] + w1 * (v[3 + c] - v[c]) + w2 * (v[6 + c] - v[c]);
        direction[c] = (target + 0.2f * (unit(random) - 0.5f) - origin[c]) * scale;
      }
      const float max_t = 0.2f + 3 * unit(random);
      const Reference r = ReferenceHit(*prim, origin, direction, max_t);
      // Rounding decides inside a tiny band around edges, near t = 0 and
      // max_t, and for rays that graze the plane.
      if ((r.t > 0 && r.margin < 1e-4) || r.cosine < 1e-3 || std::fabs(r.t) < 1e-4 ||
          std::fabs(r.t - max_t) < 1e-4 * max_t) {
        skipped++;
        continue;
      }
      float normal[3] = {7, 7, 7};
      const float t = IntersectPrimitive(origin, direction, max_t, prim, normal);
      compared++;
      ASSERT_EQ(t > 0, r.hit) << "primitive " << i << " ray " << j << " t " << t << " ref " << r.t;
      if (r.hit) {
        hits++;
        EXPECT_NEAR(t, r.t, 2e-6 * (1 + r.t) / r.cosine);  // float error grows as rays graze
        for (int c = 0; c < 3; c++) EXPECT_EQ(normal[c], prim->normal[c]);
      } else {
        EXPECT_EQ(t, -1.0f);
      }
    }
  }
  EXPECT_GT(hits, compared / 4);                  // the rays do find the primitives
  EXPECT_LT(skipped, (compared + skipped) / 50);  // and the band stays tiny
}

}  // namespace

}  // namespace lumvera
