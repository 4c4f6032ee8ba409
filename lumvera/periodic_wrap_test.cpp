// Triangles cut at a periodic domain's sides: the pieces lie in the domain and
// add up to the triangle, the organs keep their pieces, and a canopy placed
// across the sides is lit as the same canopy wrapped into the domain by hand.
#include "lumvera/periodic_wrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/vector.h"

namespace lumvera {

namespace {

// x and z from -1 to 1, y from 0 to 1.
const Domain BED = {{2, 1, 2}, {-1, 0, -1}, {8, 4, 8}};

double Area(const std::vector<float>& triangles) {
  double area = 0;
  for (std::size_t i = 0; i + 8 < triangles.size(); i += 9)
    area += ParallelogramArea(&triangles[i]) / 2;
  return area;
}

TEST(PeriodicWrap, PiecesLieInTheDomainAndAddUpToTheTriangle) {
  struct Case {
    const char* what;
    std::vector<float> triangle;
    std::size_t moved;
    std::size_t pieces;  // 0: not counted
  };
  const Case cases[] = {
      {"inside", {-0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f}, 0, 1},
      // A triangle and a quad of two triangles.
      {"across x", {0.5f, 0.5f, 0, 1.5f, 0.5f, 0, 0.5f, 0.5f, 0.5f}, 1, 3},
      {"across z", {0, 0.2f, -1.5f, 0.5f, 0.2f, -0.5f, -0.5f, 0.2f, -0.5f}, 1, 0},
      {"across a corner", {0.5f, 0.5f, 0.5f, 1.5f, 0.5f, 0.5f, 1.5f, 0.5f, 1.5f}, 1, 0},
      {"upright across x", {0.5f, 0.1f, 0, 1.7f, 0.1f, 0, 0.9f, 0.9f, 0}, 1, 0},
      {"over two periods", {-1.5f, 0.5f, 0, 3.5f, 0.5f, 0, 0, 0.6f, 0.4f}, 1, 0},
      {"over periods both ways", {-2.5f, 0.3f, -2.5f, 2.7f, 0.4f, -0.2f, 0.1f, 0.8f, 3.1f}, 1, 0},
      {"whole periods away", {1.5f, 0.5f, -4, 2.5f, 0.5f, -4, 2, 0.5f, -3.5f}, 1, 1},
  };
  for (const Case& c : cases) {
    const WrappedTriangles out = WrapTriangles(c.triangle, BED);
    EXPECT_EQ(out.moved, c.moved) << c.what;
    ASSERT_EQ(out.source.size() * 9, out.triangles.size()) << c.what;
    if (c.pieces != 0) {
      EXPECT_EQ(out.source.size(), c.pieces) << c.what;
    }
    for (const std::size_t source : out.source) EXPECT_EQ(source, 0u) << c.what;
    for (std::size_t i = 0; i < out.triangles.size(); i += 3) {
      const double point[3] = {out.triangles[i], out.triangles[i + 1], out.triangles[i + 2]};
      EXPECT_TRUE(InsideDomain(BED, point)) << c.what << " " << PointText(point);
    }
    const double area = Area(c.triangle);
    EXPECT_NEAR(Area(out.triangles), area, 1e-6 * area) << c.what;
  }
  // Whole periods away, the triangle comes back as it is, moved.
  const WrappedTriangles away = WrapTriangles(cases[7].triangle, BED);
  EXPECT_EQ(away.triangles, (std::vector<float>{-0.5f, 0.5f, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f}));
  // Inside, it stays to the bit.
  EXPECT_EQ(WrapTriangles(cases[0].triangle, BED).triangles, cases[0].triangle);
}

// The organs' records follow their pieces, and each triangle's light is the
// sum of its pieces'.
TEST(PeriodicWrap, OrgansKeepTheirPiecesAndTrianglesTheirLight) {
  const std::vector<float> triangles = {
      0.5f, 0.5f, 0, 1.5f, 0.5f, 0, 0.5f, 0.5f, 0.5f,  // organ 0, across x
      0,    0.5f, 0, 0.5f, 0.5f, 0, 0,    0.5f, 0.5f,  // organ 1, inside
      1.5f, 0.5f, 0, 2.5f, 0.5f, 0, 2,    0.5f, 0.5f,  // organ 1, a period away
  };
  const std::vector<SceneOrgan> organs = {{"a", 0, 1, -1, -1, 0.25}, {"b", 1, 2, -1, -1, 0.25}};
  const WrappedTriangles out = WrapTriangles(triangles, BED);
  EXPECT_EQ(out.moved, 2u);
  EXPECT_EQ(out.source, (std::vector<std::size_t>{0, 0, 0, 1, 2}));
  const std::vector<SceneOrgan> wrapped = WrappedOrgans(organs, out.source);
  ASSERT_EQ(wrapped.size(), 2u);
  EXPECT_EQ(wrapped[0].first_triangle, 0u);
  EXPECT_EQ(wrapped[0].triangle_count, 3u);
  EXPECT_EQ(wrapped[1].first_triangle, 3u);
  EXPECT_EQ(wrapped[1].triangle_count, 2u);
  EXPECT_EQ(wrapped[1].name, "b");
  EXPECT_EQ(wrapped[1].area, 0.25);

  LightResult result;
  result.samples = 2;
  result.primitive_light = {1, 10, 2, 20, 3, 30, 4, 40, 5, 50};
  result.primitive_organ = {0, 0, 0, 1, 1};
  FoldPieceLight(out.source, organs, result);
  EXPECT_EQ(result.primitive_light, (std::vector<double>{6, 60, 4, 40, 5, 50}));
  EXPECT_EQ(result.primitive_organ, (std::vector<std::int32_t>{0, 1, 1}));
}

// A periodic bed of black leaves under vertical rays of intensity 1.
const char* const PERIODIC_BED =
    "domain size: 2x1x2\n"
    "position: -1 0 -1\n"
    "grid size: 8x4x8\n"
    "ray density: 20000\n"
    "seed: 5\n"
    "periodic canopy: on\n"
    "leaf material (top): 0 0 0 0 1.4\n"
    "leaf material (bottom): 0 0 0 0 1.4\n";

// A rectangle of a leaf's plane y = y0 + slope x over [x0, x1] x [z0, z1],
// moved by (dx, dz): its height is that of where it was before the move.
struct Rectangle {
  float x0, x1, z0, z1, dx, dz;
};

struct Leaf {
  const char* name;
  float y0, slope;
  std::vector<Rectangle> across;   // as placed, across the sides
  std::vector<Rectangle> by_hand;  // the same cut at the sides and moved into the domain
};

void AddLeaf(Scene& scene, const Leaf& leaf, const std::vector<Rectangle>& rectangles) {
  std::vector<float> vertices;
  std::vector<std::int32_t> corners;
  for (const Rectangle& r : rectangles) {
    for (const auto& [x, z] : {std::pair{r.x0, r.z0}, {r.x0, r.z1}, {r.x1, r.z1}, {r.x1, r.z0}}) {
      corners.push_back(static_cast<std::int32_t>(vertices.size() / 3));
      vertices.insert(vertices.end(), {x + r.dx, leaf.y0 + leaf.slope * x, z + r.dz});
    }
  }
  ASSERT_TRUE(scene
                  .AddOrgan(leaf.name, vertices.data(), vertices.size() / 3, corners.data(),
                            rectangles.size(), 4, 0, 0)
                  .ok());
}

TEST(PeriodicWrap, ACanopyAcrossTheSidesIsLitAsTheCanopyWrappedByHand) {
  const std::vector<Leaf> leaves = {
      {"edge",
       0.9f,
       0,
       {{0.7f, 1.3f, -0.3f, 0.3f, 0, 0}},
       {{0.7f, 1, -0.3f, 0.3f, 0, 0}, {1, 1.3f, -0.3f, 0.3f, -2, 0}}},
      {"corner",
       0.7f,
       0,
       {{-1.3f, -0.7f, 0.7f, 1.3f, 0, 0}},
       {{-1.3f, -1, 0.7f, 1, 2, 0},
        {-1, -0.7f, 0.7f, 1, 0, 0},
        {-1.3f, -1, 1, 1.3f, 2, -2},
        {-1, -0.7f, 1, 1.3f, 0, -2}}},
      // Over 2.2 periods and sloping, so that its pieces shade each other.
      {"long",
       0.5f,
       0.05f,
       {{-2, 2.4f, -0.6f, -0.2f, 0, 0}},
       {{-2, -1, -0.6f, -0.2f, 2, 0}, {-1, 1, -0.6f, -0.2f, 0, 0}, {1, 2.4f, -0.6f, -0.2f, -2, 0}}},
      {"ground", 0.1f, 0, {{-1, 1, -1, 1, 0, 0}}, {{-1, 1, -1, 1, 0, 0}}},
  };
  std::vector<std::string> messages;
  SceneOptions options;
  options.messages = [&](MessageLevel, const std::string& text) { messages.push_back(text); };
  Scene across(Specification::FromText(PERIODIC_BED), options);
  Scene by_hand(Specification::FromText(PERIODIC_BED));
  for (const Leaf& leaf : leaves) {
    AddLeaf(across, leaf, leaf.across);
    AddLeaf(by_hand, leaf, leaf.by_hand);
  }
  LightResult a, b;
  Status status = across.Light({}, a);
  ASSERT_TRUE(status.ok()) << status.message;
  status = by_hand.Light({}, b);
  ASSERT_TRUE(status.ok()) << status.message;
  EXPECT_EQ(messages,
            (std::vector<std::string>{
                "6 triangles crossed or lay beyond the sides of the periodic canopy's domain and "
                "were cut at its sides and wrapped into it\n"}));
  // Each triangle as added has its light, summed over its pieces.
  EXPECT_EQ(a.primitive_organ.size(), across.TriangleCount());
  EXPECT_EQ(a.primitive_light.size(), across.TriangleCount());

  const double density = 20000;
  for (std::size_t o = 0; o < leaves.size(); ++o) {
    EXPECT_NEAR(a.organ_area[o], b.organ_area[o], 1e-6 * b.organ_area[o]) << leaves[o].name;
    // Two estimates of about L x density rays each.
    const double sigma = std::sqrt(2 * b.organ_light[o] * density) / density;
    EXPECT_NEAR(a.organ_light[o], b.organ_light[o], 4 * sigma) << leaves[o].name;
  }
  // Nothing is above the edge leaf: it takes the light of its whole area.
  EXPECT_NEAR(a.organ_light[0], 0.36, 4 * std::sqrt(0.36 * density) / density);
  // The ground takes what the leaves above leave; nothing leaves by the sides.
  double above = 0;
  for (std::size_t o = 0; o < 3; ++o) above += a.organ_light[o];
  EXPECT_NEAR(above + a.organ_light[3], 4, 4 * std::sqrt(4 * density) / density);
}

// Above or below, a periodic canopy's domain still ends.
TEST(PeriodicWrap, ALeafAboveThePeriodicDomainIsRefused) {
  Scene scene(Specification::FromText(PERIODIC_BED));
  const Leaf high = {"high", 1.5f, 0, {{0.7f, 1.3f, -0.3f, 0.3f, 0, 0}}, {}};
  AddLeaf(scene, high, high.across);
  LightResult result;
  const Status status = scene.Light({}, result);
  EXPECT_EQ(status.code, StatusCode::BAD_INPUT);
  EXPECT_NE(status.message.find("organ 'high' sticks out of the domain at (0.7, 1.5, -0.3)"),
            std::string::npos)
      << status.message;
}

}  // namespace

}  // namespace lumvera
