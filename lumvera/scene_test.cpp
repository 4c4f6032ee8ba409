// The library's scene: the light a black leaf absorbs, its triangles' light and
// its noise, two scenes lit at once on two threads, the step given up on
// request, and bad input as values.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "lumvera/lumvera.h"

namespace lumvera {

namespace {

using lumvera::LightOptions;
using lumvera::LightResult;
using lumvera::Scene;
using lumvera::Specification;

// A 2 x 1 x 2 domain, black leaves; vertical rays of intensity 1.
const char* const OPEN_BED =
    "domain size: 2x1x2\n"
    "position: -1 0 -1\n"
    "grid size: 8x4x8\n"
    "ray density: 20000\n"
    "seed: 3\n"
    "leaf material (top): 0 0 0 0 1.4\n"
    "leaf material (bottom): 0 0 0 0 1.4\n";

// A horizontal square of side s at height y, centred on (x, z), as one quad.
void AddSquare(Scene& scene, const char* name, float x, float y, float z, float s) {
  const float h = s / 2;
  const float vertices[] = {x - h, y, z - h, x - h, y, z + h, x + h, y, z + h, x + h, y, z - h};
  const std::int32_t quad[] = {0, 1, 2, 3};
  ASSERT_TRUE(scene.AddOrgan(name, vertices, 4, quad, 1, 4, 0, 0).ok());
}

LightResult Lit(Scene& scene, LightOptions options = {}) {
  LightResult result;
  const lumvera::Status status = scene.Light(options, result);
  EXPECT_TRUE(status.ok()) << status.message;
  return result;
}

// An unshaded black leaf of area A absorbs A under vertical rays of intensity
// 1; one under it, half covered, absorbs half its area.
TEST(LibraryScene, BlackLeavesAbsorbTheLightOfTheirUnshadedArea) {
  Scene scene(Specification::FromText(OPEN_BED));
  AddSquare(scene, "top", -0.25f, 0.8f, 0, 0.5f);
  AddSquare(scene, "below", 0, 0.4f, 0, 0.5f);
  const LightResult result = Lit(scene);
  ASSERT_EQ(result.organ_names.size(), 2u);
  ASSERT_EQ(result.samples, 1);
  // Poisson noise of the rays that reach an area a: sqrt(a * density) rays.
  const double sigma = std::sqrt(0.25 * 20000) / 20000;
  EXPECT_NEAR(result.organ_light[0], 0.25, 4 * sigma);
  EXPECT_NEAR(result.organ_light[1], 0.125, 4 * sigma);
  EXPECT_DOUBLE_EQ(result.organ_area[0], 0.25);
  EXPECT_EQ(result.primitive_organ, (std::vector<std::int32_t>{0, 0, 1, 1}));
  EXPECT_GT(result.rays, 0u);
  EXPECT_GT(result.interactions, 0u);
}

// With one run or several, an organ's light is the sum of its triangles' (both
// means over the runs), and its noise is that of the rays its light took: a
// black leaf of light L got about L x density of them.
TEST(LibraryScene, TrianglesAddUpToTheirOrganAndTheNoiseFollowsTheRays) {
  for (const char* runs : {"number of runs: 1\n", "number of runs: 3\n"}) {
    Scene scene(Specification::FromText(std::string(OPEN_BED) + runs));
    AddSquare(scene, "top", -0.25f, 0.8f, 0, 0.5f);
    AddSquare(scene, "below", 0, 0.4f, 0, 0.5f);
    const LightResult result = Lit(scene);
    ASSERT_EQ(result.organ_noise.size(), 2u);
    std::vector<double> sums(2, 0.0);
    for (std::size_t t = 0; t < result.primitive_organ.size(); ++t)
      sums[static_cast<std::size_t>(result.primitive_organ[t])] += result.primitive_light[t];
    for (std::size_t o = 0; o < 2; ++o) {
      EXPECT_NEAR(sums[o], result.organ_light[o], 1e-6 * result.organ_light[o]) << runs;
      if (result.organ_light_sd.empty())
        EXPECT_NEAR(result.organ_noise[o], 1 / std::sqrt(result.organ_light[o] * 20000), 1e-12);
      else
        EXPECT_NEAR(result.organ_noise[o],
                    result.organ_light_sd[o] / std::sqrt(2.0) / result.organ_light[o], 1e-12);
    }
  }
}

// Two scenes in one process, lit at the same time on two threads, each give
// the answers they give alone.
TEST(LibraryScene, TwoScenesLitAtOnceGiveTheirOwnAnswers) {
  const std::string scattering = std::string(OPEN_BED) +
                                 "leaf material (top): 0.35 0 0.55 0 1.4\n"
                                 "maximum depth: -1\n"
                                 "roulette: 0.1 0.5\n";
  Scene a(Specification::FromText(scattering));
  Scene b(Specification::FromText(OPEN_BED));
  for (int i = 0; i < 6; ++i) {
    AddSquare(a, "a", -0.6f + 0.2f * i, 0.2f + 0.1f * i, 0, 0.4f);
    AddSquare(b, "b", 0.5f - 0.15f * i, 0.7f - 0.1f * i, 0.1f, 0.3f);
  }
  const LightResult alone_a = Lit(a, {std::nullopt, 2, nullptr});
  const LightResult alone_b = Lit(b, {std::nullopt, 1, nullptr});
  LightResult together_a, together_b;
  std::thread first([&] { together_a = Lit(a, {std::nullopt, 2, nullptr}); });
  std::thread second([&] { together_b = Lit(b, {std::nullopt, 1, nullptr}); });
  first.join();
  second.join();
  EXPECT_EQ(together_a.organ_light, alone_a.organ_light);
  EXPECT_EQ(together_a.primitive_light, alone_a.primitive_light);
  EXPECT_EQ(together_a.interactions, alone_a.interactions);
  EXPECT_EQ(together_b.organ_light, alone_b.organ_light);
  EXPECT_EQ(together_b.interactions, alone_b.interactions);
  EXPECT_NE(together_a.organ_light, together_b.organ_light);
}

// The answers of a seed are the same on any number of threads, and the one
// sequential stream is a stream of its own.
TEST(LibraryScene, ThreadCountsGiveTheSameAnswers) {
  Scene scene(
      Specification::FromText(std::string(OPEN_BED) + "leaf material (top): 0.3 0 0.3 0 1.4\n"));
  for (int i = 0; i < 5; ++i)
    AddSquare(scene, "leaf", -0.5f + 0.25f * i, 0.2f + 0.15f * i, 0, 0.4f);
  const LightResult one = Lit(scene, {std::nullopt, 1, nullptr});
  const LightResult three = Lit(scene, {std::nullopt, 3, nullptr});
  EXPECT_EQ(one.organ_light, three.organ_light);
  EXPECT_EQ(one.interactions, three.interactions);
  const LightResult sequential = Lit(scene, {std::nullopt, -1, nullptr});
  EXPECT_EQ(sequential.rays, one.rays);
  EXPECT_NE(sequential.organ_light, one.organ_light);
  // Each step starts from the seed again.
  EXPECT_EQ(Lit(scene, {std::nullopt, -1, nullptr}).organ_light, sequential.organ_light);
}

TEST(LibraryScene, AStepAskedToStopFails) {
  Scene scene(Specification::FromText(OPEN_BED));
  AddSquare(scene, "leaf", 0, 0.5f, 0, 1);
  const std::atomic<bool> stop{true};
  for (const int threads : {-1, 2}) {
    LightResult result;
    const lumvera::Status status = scene.Light({std::nullopt, threads, &stop}, result);
    EXPECT_EQ(status.message, "the light simulation was stopped.") << threads;
  }
}

TEST(LibraryScene, BadInputIsRefusedWithAMessage) {
  Scene scene(Specification::FromText(OPEN_BED));
  const float vertices[] = {0, 0.5f, 0, 1, 0.5f, 0, 0, 0.5f, 1};
  const float not_finite[] = {0, NAN, 0, 1, 0.5f, 0, 0, 0.5f, 1};
  const std::int32_t good[] = {0, 1, 2};
  const std::int32_t bad[] = {0, 1, 3};
  struct Case {
    const float* vertices;
    const std::int32_t* faces;
    int corners;
    const char* message;
  } cases[] = {
      {vertices, bad, 3, "organ 'x': face 0 names vertex 3 of 3"},
      {not_finite, good, 3, "organ 'x': vertex 0 has a coordinate that is not finite"},
      {vertices, good, 5, "faces must have 3 or 4 corners, not 5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scene.AddOrgan("x", c.vertices, 3, c.faces, 1, c.corners, 0, 0).message, c.message);
  }
  EXPECT_EQ(scene.OrganCount(), 0u);

  const float outside[] = {0, 0.5f, 0, 3, 0.5f, 0, 0, 0.5f, 1};
  ASSERT_TRUE(scene.AddOrgan("far", outside, 3, good, 1, 3, 0, 0).ok());
  LightResult result;
  EXPECT_EQ(scene.Light({}, result).message,
            "organ 'far' sticks out of the domain at (3, 0.5, 0); domain size: 4.06x1x2.06 and "
            "position: -1 0 -1 would hold everything");
}

// Without a domain, the scene gets the one lumvera-run would choose.
TEST(LibraryScene, WithoutADomainOneIsChosenAroundTheScene) {
  Scene scene(
      Specification::FromText("ray density: 10000\nseed: 1\nleaf material (top): 0 0 0 0 1.4\n"));
  AddSquare(scene, "leaf", 10, 5, -3, 1);
  const LightResult result = Lit(scene);
  const double sigma = std::sqrt(10000.0) / 10000;
  EXPECT_NEAR(result.organ_light[0], 1.0, 4 * sigma);
}

TEST(LibrarySpecification, KeywordNamesAndProblems) {
  std::string nearest;
  EXPECT_EQ(Specification::KeywordOf("leaf_material_top", &nearest), "leaf material (top)");
  EXPECT_EQ(Specification::KeywordOf("ray_density", &nearest), "ray density");
  EXPECT_EQ(Specification::KeywordOf("raydensity", &nearest), "");
  EXPECT_EQ(nearest, "ray density");
  const Specification spec = Specification::FromText("ray density: 100\nray densty: 3\n");
  ASSERT_EQ(spec.Problems().size(), 1u);
  EXPECT_EQ(spec.Problems()[0],
            "line 2: unknown directive 'ray densty'; did you mean 'ray density'?");
  EXPECT_EQ(spec.RayDensity(), 100);
}

}  // namespace

namespace {

// Faces at one height facing up, each a fan from its first corner: none can
// shade another.
struct Shape {
  const char* name;
  std::vector<float> vertices;
  std::vector<std::int32_t> faces;
  int corners;
};

}  // namespace

// Under rays from objects an organ answers the sky its surface sees, the
// area-weighted mean over its triangles: without a sky file every ray that
// leaves upwards sees a sky of 1, so an unshaded organ of any shape answers 1,
// not its number of triangles.
TEST(LibraryScene, AnUnshadedOrganOfAnyShapeAnswersTheOpenSky) {
  const std::vector<Shape> shapes = {
      {"triangle", {-0.9f, 0.5f, -0.9f, -0.9f, 0.5f, -0.5f, -0.5f, 0.5f, -0.5f}, {0, 1, 2}, 3},
      {"quad", {0, 0.5f, 0, 0, 0.5f, 0.3f, 0.3f, 0.5f, 0.3f, 0.3f, 0.5f, 0}, {0, 1, 2, 3}, 4},
      {"strip of two quads",
       {-0.8f, 0.5f, 0.4f, -0.8f, 0.5f, 0.6f, -0.6f, 0.5f, 0.6f, -0.6f, 0.5f, 0.4f, -0.2f, 0.5f,
        0.6f, -0.2f, 0.5f, 0.4f},
       {0, 1, 2, 3, 3, 2, 4, 5},
       4},
      {"fan of five",
       {0.5f,  0.5f, -0.8f, 0.5f,  0.5f, -0.6f, 0.6f,  0.5f, -0.5f, 0.7f, 0.5f,
        -0.5f, 0.8f, 0.5f,  -0.6f, 0.8f, 0.5f,  -0.8f, 0.7f, 0.5f,  -0.9f},
       {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6},
       3},
  };
  Scene scene(Specification::FromText(std::string(OPEN_BED) + "rays from objects: yes\n"));
  for (const Shape& shape : shapes) {
    ASSERT_TRUE(scene
                    .AddOrgan(shape.name, shape.vertices.data(), shape.vertices.size() / 3,
                              shape.faces.data(), shape.faces.size() / shape.corners, shape.corners,
                              0, 0)
                    .ok());
  }
  const LightResult result = Lit(scene);
  ASSERT_EQ(result.organ_light.size(), shapes.size());
  for (std::size_t o = 0; o < shapes.size(); ++o) {
    // Every ray brings back exactly 1; only the single precision of the answer rounds.
    EXPECT_NEAR(result.organ_light[o], 1.0, 1e-6) << shapes[o].name;
    EXPECT_NEAR(result.organ_light_per_area[o], 1.0, 1e-6) << shapes[o].name;
  }
}

// In the other modes the light per area is the organ's light over its area.
TEST(LibraryScene, LightPerAreaIsTheOrgansLightOverItsArea) {
  Scene scene(Specification::FromText(OPEN_BED));
  AddSquare(scene, "leaf", 0, 0.5f, 0, 0.5f);
  const LightResult result = Lit(scene);
  EXPECT_DOUBLE_EQ(result.organ_light_per_area[0], result.organ_light[0] / result.organ_area[0]);
}

// The share of a leaf's area the beam reaches directly: a black leaf half
// over another under vertical rays leaves it half sunlit; under a beam at 45
// degrees its shadow moves on and leaves 0.3. The leaf above is whole sunlit,
// its area seen at the beam's slant as the unshaded reference.
TEST(LibraryScene, TheSunlitShareIsTheBeamsFirstHitsOverTheUnshadedLeafs) {
  const struct Case {
    const char* name;
    const char* light;
    double below;
    double cosine;  // of the beam to the leaves' normal
  } cases[] = {
      {"vertical rays", "", 0.5, 1},
      {"a source straight above", "light source: 0 1 0 1\n", 0.5, 1},
      {"a source at 45 degrees", "light source: -1 1 0 1\n", 0.3, M_SQRT1_2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(Specification::FromText(std::string(OPEN_BED) + c.light));
    AddSquare(scene, "top", -0.25f, 0.8f, 0, 0.5f);
    AddSquare(scene, "below", 0, 0.4f, 0, 0.5f);
    const LightResult result = Lit(scene);
    ASSERT_EQ(result.organ_sunlit.size(), 2u);
    // Binomial noise of the rays across the leaf below: 0.25 m² seen at the
    // slant, at 20 000 rays per m² across the beam.
    const double rays = 20000 * 0.25 * c.cosine;
    const double sigma = std::sqrt(c.below * (1 - c.below) / rays);
    EXPECT_NEAR(result.organ_sunlit[0], 1.0, 4 * std::sqrt(1 / rays));
    EXPECT_NEAR(result.organ_sunlit[1], c.below, 4 * sigma);
  }
  // A sky is no beam: no sunlit share.
  Scene sky(Specification::FromText(std::string(OPEN_BED) + "rays from objects: yes\n"));
  AddSquare(sky, "top", 0, 0.8f, 0, 0.5f);
  EXPECT_TRUE(Lit(sky).organ_sunlit.empty());
}

// The light that enters a periodic canopy is absorbed by the leaves or the
// ground or leaves through the top; with no depth limit and no roulette
// nothing else can become of it. A grey ground alone under vertical rays
// absorbs 1 - R and sends R up.
TEST(LibraryScene, AbsorbedAndEscapedLightCloseTheBalance) {
  const std::string periodic =
      "domain size: 1x1x1\n"
      "position: 0 0 0\n"
      "grid size: 4x4x4\n"
      "periodic canopy: on\n"
      "ray density: 20000\n"
      "seed: 7\n"
      "maximum depth: -1\n"
      "leaf material (top): 0.12 0 0.08 0 1.4\n"
      "leaf material (bottom): 0.15 0 0.1 0 1.4\n"
      "material: 0.25 0 0 0 1.4\n";
  const float ground[] = {0, 0.01f, 0, 0, 0.01f, 1, 1, 0.01f, 1, 1, 0.01f, 0};
  const std::int32_t quad[] = {0, 1, 2, 3};
  for (const bool leaves : {false, true}) {
    SCOPED_TRACE(leaves ? "green leaves over a grey ground" : "a grey ground alone");
    Scene scene(Specification::FromText(periodic));
    ASSERT_TRUE(scene.AddOrgan("ground", ground, 4, quad, 1, 4, 3, 3).ok());
    for (int i = 0; leaves && i < 12; ++i) {
      // Leaves tilted both ways and flat, overlapping.
      const float x = 0.2f + 0.05f * i, y = 0.3f + 0.05f * (i % 7), z = 0.2f + 0.1f * (i % 5);
      const float t = 0.1f * ((i % 3) - 1);
      const float v[] = {x - 0.15f, y - t, z - 0.15f, x - 0.15f, y + t, z + 0.15f,
                         x + 0.15f, y + t, z + 0.15f, x + 0.15f, y - t, z - 0.15f};
      ASSERT_TRUE(scene.AddOrgan("leaf", v, 4, quad, 1, 4, 0, 0).ok());
    }
    const LightResult result = Lit(scene);
    ASSERT_EQ(result.entered_light.size(), 1u);
    const double entered = result.entered_light[0];
    EXPECT_NEAR(entered, 1.0, 1e-3);  // the top face's area at intensity 1
    double canopy = 0;
    for (std::size_t o = 1; o < result.organ_names.size(); ++o) canopy += result.organ_light[o];
    const double soil = result.organ_light[0] / entered;
    const double up = result.escaped_up_light[0] / entered;
    EXPECT_NEAR(canopy / entered + soil + up, 1.0, 2e-3);
    if (!leaves) {
      EXPECT_NEAR(soil, 0.75, 1e-3);
      EXPECT_NEAR(up, 0.25, 1e-3);
    } else {
      EXPECT_GT(canopy / entered, 0.2);  // the leaves take their share of it
    }
  }
}

}  // namespace lumvera

namespace lumvera {
namespace {

// Light under a tilted sun with scattering, so that every triangle's place
// and order count.
const char* const SCATTERING_BED =
    "domain size: 2x1x2\n"
    "position: -1 0 -1\n"
    "grid size: 8x4x8\n"
    "ray density: 4000\n"
    "seed: 5\n"
    "maximum depth: 3\n"
    "light source: 0.3 0.9 -0.2 1\n"
    "leaf material (top): 0.2 0 0.3 0 1.4\n"
    "leaf material (bottom): 0.1 0 0.4 0 1.4\n";

// Square leaf k of a row, its 4 corners, lifted by `lift`.
std::vector<float> RowLeaf(int k, float lift = 0) {
  const float x = -0.8f + 0.2f * static_cast<float>(k);
  const float y = 0.3f + 0.05f * static_cast<float>(k % 3) + lift;
  return {x, y, -0.1f, x, y + 0.02f, 0.1f, x + 0.15f, y, 0.1f, x + 0.15f, y - 0.02f, -0.1f};
}

void ExpectSameLight(const LightResult& one, const LightResult& other) {
  EXPECT_EQ(one.organ_names, other.organ_names);
  EXPECT_EQ(one.organ_light, other.organ_light);
  EXPECT_EQ(one.primitive_light, other.primitive_light);
  EXPECT_EQ(one.organ_area, other.organ_area);
}

// A scene of leaves 0 to count - 1, each added alone as two triangles, lifted
// where `lift` says.
LightResult LeavesOneByOne(const std::vector<int>& leaves, const std::vector<float>& lift = {}) {
  Scene scene(Specification::FromText(SCATTERING_BED));
  const std::int32_t split[] = {0, 1, 2, 0, 2, 3};
  for (const int k : leaves) {
    const std::vector<float> leaf = RowLeaf(k, lift.empty() ? 0 : lift[k]);
    const std::string name = "organ" + std::to_string(scene.OrganCount());
    EXPECT_TRUE(scene.AddOrgan(name, leaf.data(), 4, split, 2, 3, k % 3, 0).ok());
  }
  return Lit(scene);
}

// Leaves 0 to 7 in one call, their triangles interleaved: every leaf's first,
// then every leaf's second, in the opposite order of the leaves.
struct Batch {
  std::vector<float> vertices;
  std::vector<std::int32_t> faces;
  std::vector<std::int32_t> organ_of_face;
  std::vector<int> tops;
  std::vector<int> bottoms;
};

Batch EightLeaves() {
  Batch batch;
  for (int k = 0; k < 8; ++k) {
    const std::vector<float> leaf = RowLeaf(k);
    batch.vertices.insert(batch.vertices.end(), leaf.begin(), leaf.end());
    batch.tops.push_back(k % 3);
    batch.bottoms.push_back(0);
  }
  for (const std::int32_t second : {0, 1}) {
    for (std::int32_t k = 7; k >= 0; --k) {
      const std::int32_t corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
      for (const std::int32_t c : corners[second]) batch.faces.push_back(4 * k + c);
      batch.organ_of_face.push_back(k);
    }
  }
  return batch;
}

Status AddBatch(Scene& scene, const Batch& b) {
  return scene.AddOrgans(b.vertices.data(), b.vertices.size() / 3, b.faces.data(),
                         b.organ_of_face.size(), 3, b.organ_of_face.data(), b.tops.size(), nullptr,
                         b.tops.data(), b.bottoms.data());
}

TEST(LibraryScene, OrgansAddedAtOnceLightAsAddedOneByOne) {
  Scene scene(Specification::FromText(SCATTERING_BED));
  ASSERT_TRUE(AddBatch(scene, EightLeaves()).ok());
  ExpectSameLight(Lit(scene), LeavesOneByOne({0, 1, 2, 3, 4, 5, 6, 7}));
}

// Moved or removed organs light as a scene built afresh with them so.
TEST(LibraryScene, MovedAndRemovedOrgansLightAsAFreshScene) {
  Scene scene(Specification::FromText(SCATTERING_BED));
  ASSERT_TRUE(AddBatch(scene, EightLeaves()).ok());
  Lit(scene);
  const std::vector<float> lifted = RowLeaf(2, 0.1f);
  ASSERT_TRUE(scene.UpdateOrgan(2, lifted.data(), 4).ok());
  ExpectSameLight(Lit(scene),
                  LeavesOneByOne({0, 1, 2, 3, 4, 5, 6, 7}, {0, 0, 0.1f, 0, 0, 0, 0, 0}));

  std::vector<float> all;
  for (int k = 0; k < 8; ++k) {
    const std::vector<float> leaf = RowLeaf(k, 0.05f);
    all.insert(all.end(), leaf.begin(), leaf.end());
  }
  ASSERT_TRUE(scene.UpdateOrgans(all.data(), 32).ok());
  ASSERT_TRUE(scene.RemoveOrgan(5).ok());
  ASSERT_TRUE(scene.RemoveOrgan(0).ok());
  // The names the organs got stay theirs: the fresh scene's run 1 to 4, 6, 7.
  LightResult moved = Lit(scene);
  LightResult fresh = LeavesOneByOne({1, 2, 3, 4, 6, 7}, std::vector<float>(8, 0.05f));
  fresh.organ_names = {"organ1", "organ2", "organ3", "organ4", "organ6", "organ7"};
  ExpectSameLight(moved, fresh);
}

// A batch is checked whole: one bad organ and nothing is added; a bad move
// or removal changes nothing.
TEST(LibraryScene, RefusedEditsChangeNothing) {
  struct Case {
    const char* what;
    std::function<Status(Scene&)> edit;
    const char* message;
  };
  const float three[] = {0, 0.5f, 0, 0, 0.5f, 0.1f, 0.1f, 0.5f, 0};
  const Case cases[] = {
      {"a vertex beyond the batch's",
       [](Scene& s) {
         Batch b = EightLeaves();
         b.faces[5] = 40;
         return AddBatch(s, b);
       },
       "organ 'organ14': face 1 names vertex 40 of 32"},
      {"an organ number beyond the organs",
       [](Scene& s) {
         Batch b = EightLeaves();
         b.organ_of_face[3] = 8;
         return AddBatch(s, b);
       },
       "face 3 is of organ 8; the organs are numbered 0 to 7"},
      {"a material the light model lacks",
       [](Scene& s) {
         Batch b = EightLeaves();
         b.bottoms[2] = 7;
         return AddBatch(s, b);
       },
       ""},
      {"another count of vertices", [&](Scene& s) { return s.UpdateOrgan(1, three, 3); },
       "organ 'organ1': it has 4 vertices, not 3"},
      {"an organ index out of range", [&](Scene& s) { return s.UpdateOrgan(8, three, 3); },
       "there is no organ 8: the scene has 8 organs, 0 to 7"},
      {"all the vertices of another count", [&](Scene& s) { return s.UpdateOrgans(three, 3); },
       "the organs have 32 vertices in all, not 3"},
      {"a removal out of range", [](Scene& s) { return s.RemoveOrgan(9); },
       "there is no organ 9: the scene has 8 organs, 0 to 7"},
  };
  for (const Case& c : cases) {
    Scene scene(Specification::FromText(SCATTERING_BED));
    ASSERT_TRUE(AddBatch(scene, EightLeaves()).ok());
    const Status status = c.edit(scene);
    EXPECT_EQ(status.code, StatusCode::BAD_INPUT) << c.what;
    EXPECT_EQ(status.message.rfind(c.message, 0), 0u) << c.what << ": " << status.message;
    EXPECT_EQ(scene.OrganCount(), 8u) << c.what;
    ExpectSameLight(Lit(scene), LeavesOneByOne({0, 1, 2, 3, 4, 5, 6, 7}));
  }
}

}  // namespace
}  // namespace lumvera
