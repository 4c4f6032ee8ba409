// A scene's light changed between steps: the steps that follow give, bit for
// bit, what a scene made under that light gives, and the sun's beam falls on
// an unshaded leaf as its height says.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "lumvera/lumvera.h"

namespace lumvera {

namespace {

using lumvera::LightOptions;
using lumvera::LightResult;
using lumvera::Scene;
using lumvera::SceneLight;
using lumvera::Specification;

// Grey leaves that scatter, in a 2 x 1 x 2 domain.
const char* const BED =
    "domain size: 2x1x2\n"
    "position: -1 0 -1\n"
    "grid size: 8x4x8\n"
    "ray density: 5000\n"
    "seed: 11\n"
    "maximum depth: 3\n"
    "leaf material (top): 0.1 0 0.1 0 1.4\n"
    "leaf material (bottom): 0.1 0 0.1 0 1.4\n";

void AddLeaves(Scene& scene) {
  for (int i = 0; i < 5; ++i) {
    const float x = -0.6f + 0.3f * i, y = 0.2f + 0.15f * i, h = 0.2f;
    const float vertices[] = {x - h, y, -h, x - h, y, h, x + h, y + 0.05f, h, x + h, y + 0.05f, -h};
    const std::int32_t quad[] = {0, 1, 2, 3};
    ASSERT_TRUE(scene.AddOrgan("leaf " + std::to_string(i), vertices, 4, quad, 1, 4, 0, 0).ok());
  }
}

LightResult Lit(Scene& scene, const LightOptions& options = {}) {
  LightResult result;
  const lumvera::Status status = scene.Light(options, result);
  EXPECT_TRUE(status.ok()) << status.message;
  return result;
}

// A sky brighter towards the zenith, 4 elevations x 5 azimuths: cumulative weight and value.
std::string SkyText() {
  std::string text = "# a test sky\n4x5\n";
  double cumulative = 0;
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 4; ++column) {
      cumulative += 1 + column;
      text += std::to_string(cumulative / 50) + " " + std::to_string(0.5 + 0.25 * column) + "\n";
    }
  }
  return text;
}

void ExpectSameAnswers(const LightResult& a, const LightResult& b) {
  EXPECT_EQ(a.organ_light, b.organ_light);
  EXPECT_EQ(a.primitive_light, b.primitive_light);
  EXPECT_EQ(a.rays, b.rays);
  EXPECT_EQ(a.interactions, b.interactions);
  EXPECT_GT(a.interactions, 0u);
}

TEST(LibrarySceneLight, ALightSetBetweenStepsGivesTheAnswersOfASceneMadeUnderIt) {
  // Named relative to where the test runs, which every build can open.
  const std::string sky_path = "scene_light_test_sky.txt";
  std::ofstream(sky_path) << SkyText();
  const struct Case {
    const char* name;
    SceneLight light;
    std::string lines;  // the same light as lines of a specification file
    int threads;
  } cases[] = {
      {"a sun", {{{{0.3, 0.5, -0.8}, 1}}, "", ""}, "light source: 0.3 0.5 -0.8 1\n", -1},
      {"two sources, threads",
       {{{{0, 1, 0}, 2}, {{0.5, 0.5, 0}, 1}}, "", ""},
       "light source: 0 1 0 2\nlight source: 0.5 0.5 0 1\n",
       2},
      {"a sky as text", {{}, SkyText(), "sky.txt"}, "sky file: " + sky_path + "\n", -1},
      {"a sky as a path", {{}, sky_path, ""}, "sky file: " + sky_path + "\n", -1},
  };
  Scene changed(Specification::FromText(BED));
  AddLeaves(changed);
  Lit(changed);  // built under the light model's vertical rays
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(changed.SetLight(c.light).ok());
    Scene made(Specification::FromText(std::string(BED) + c.lines));
    AddLeaves(made);
    LightOptions options;
    options.threads = c.threads;
    ExpectSameAnswers(Lit(changed, options), Lit(made, options));
  }
  // Back to the light model's own vertical rays.
  changed.ResetLight();
  Scene vertical(Specification::FromText(BED));
  AddLeaves(vertical);
  ExpectSameAnswers(Lit(changed), Lit(vertical));
  std::remove(sky_path.c_str());
}

// An unshaded black leaf of area A under a sun of height h absorbs A sin h.
TEST(LibrarySceneLight, ASunLightsAnUnshadedBlackLeafByItsHeight) {
  Scene scene(Specification::FromText(
      "domain size: 2x1x2\nposition: -1 0 -1\ngrid size: 4x2x4\nray density: 20000\nseed: 2\n"
      "leaf material (top): 0 0 0 0 1.4\nleaf material (bottom): 0 0 0 0 1.4\n"));
  const float vertices[] = {-0.25f, 0.5f, -0.25f, -0.25f, 0.5f, 0.25f,
                            0.25f,  0.5f, 0.25f,  0.25f,  0.5f, -0.25f};
  const std::int32_t quad[] = {0, 1, 2, 3};
  ASSERT_TRUE(scene.AddOrgan("leaf", vertices, 4, quad, 1, 4, 0, 0).ok());
  for (const double degrees : {90.0, 30.0}) {
    SCOPED_TRACE(degrees);
    const double h = degrees * std::numbers::pi / 180;
    ASSERT_TRUE(scene.SetLight({{{{std::cos(h), std::sin(h), 0}, 1}}, "", ""}).ok());
    const LightResult result = Lit(scene);
    // The rays that reach the leaf: Poisson, about A sin h times the density.
    const double expected = 0.25 * std::sin(h);
    EXPECT_NEAR(result.organ_light[0], expected, 4 * std::sqrt(expected * 20000) / 20000);
  }
}

// A black 2 x 2 square filling the floor plan of a 2 x 1 x 2 domain.
const char* const BLACK_SQUARE =
    "domain size: 2x1x2\nposition: -1 0 -1\nmaximum depth: 1\nstratified sampling: on\n"
    "leaf material (top): 0 0 0 0 1.4\nleaf material (bottom): 0 0 0 0 1.4\n";

void AddSquare(Scene& scene) {
  const float vertices[] = {-1, 0.5f, -1, -1, 0.5f, 1, 1, 0.5f, 1, 1, 0.5f, -1};
  const std::int32_t quad[] = {0, 1, 2, 3};
  ASSERT_TRUE(scene.AddOrgan("square", vertices, 4, quad, 1, 4, 0, 0).ok());
}

// The square absorbs its area at any density, also past the 2^24 rays on a
// triangle at which a float sum of its light stops growing (it gave 2.7962).
// One run of 5e7 rays; the tallies of the other configurations are tested
// at a saturating level in light/light_tallies_test.cpp.
TEST(LibrarySceneLight, ABlackSquareAbsorbsItsAreaPastWhereAFloatSumSaturates) {
  Scene scene(Specification::FromText(std::string(BLACK_SQUARE) + "ray density: 1.2e7\n"));
  AddSquare(scene);
  LightOptions options;
  options.threads = -1;
  EXPECT_NEAR(Lit(scene, options).organ_light[0], 4, 1e-3);
}

// With threads the sums are exact integers, so any count of threads gives
// the same bits.
TEST(LibrarySceneLight, EveryCountOfThreadsGivesTheSameBits) {
  Scene scene(Specification::FromText(std::string(BLACK_SQUARE) +
                                      "ray density: 20000\nmaximum depth: 3\n"
                                      "leaf material (top): 0.3 0 0.2 0 1.4\n"));
  AddSquare(scene);
  std::vector<LightResult> results;
  for (const int threads : {1, 2, 3}) {
    LightOptions options;
    options.threads = threads;
    results.push_back(Lit(scene, options));
  }
  for (std::size_t k = 1; k < results.size(); ++k) {
    SCOPED_TRACE(k + 1);
    ExpectSameAnswers(results[k], results[0]);
    EXPECT_EQ(results[k].entered_light, results[0].entered_light);
    EXPECT_EQ(results[k].escaped_up_light, results[0].escaped_up_light);
    EXPECT_EQ(results[k].organ_sunlit, results[0].organ_sunlit);
  }
  EXPECT_NEAR(results[0].organ_light[0], 4 * (1 - 0.3 - 0.2), 0.2);
}

// A request that no count of rays could hold, or a domain with no finite
// place to start rays, is refused before a ray is shot.
TEST(LibrarySceneLight, AnAbsurdRequestIsRefused) {
  const struct Case {
    const char* name;
    std::string lines;
    const char* message;
  } cases[] = {
      {"more rays than 2^63", "ray density: 3e18\n",
       "a run of 1.2e+19 rays is more than 2^63 rays can be counted; lower the ray density"},
      {"a domain beyond the floats", "domain size: 1e39x1x2\n",
       "the domain (position -1 0 -1, size inf 1 2) is not finite"},
      {"the same under a light source", "domain size: 1e39x1x2\nlight source: 0 1 0 1\n",
       "the domain (position -1 0 -1, size inf 1 2) is not finite"},
      {"the same with rays from objects", "domain size: 1e39x1x2\nrays from objects: yes\n",
       "the domain (position -1 0 -1, size inf 1 2) is not finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(Specification::FromText(BLACK_SQUARE + c.lines));
    AddSquare(scene);
    LightResult result;
    const Status status = scene.Light({}, result);
    EXPECT_EQ(status.code, StatusCode::BAD_INPUT);
    EXPECT_EQ(status.message, c.message);
  }
}

// Every light that would not light the canopy as it reads is refused, and
// the scene keeps the light it had.
TEST(LibrarySceneLight, ALightThatCannotBeUsedIsRefused) {
  const double nan = std::nan("");
  const struct Case {
    const char* name;
    SceneLight light;
    StatusCode code;
    const char* message;
  } cases[] = {
      {"no direction",
       {{{{0, 0, 0}, 1}}, "", ""},
       StatusCode::BAD_INPUT,
       "light source 1: the direction 0 0 0 points nowhere"},
      {"below the horizon",
       {{{{0, 1, 0}, 1}, {{0.2, -0.5, 0}, 1}}, "", ""},
       StatusCode::BAD_INPUT,
       "light source 2: the direction 0.2 -0.5 0 (from the scene towards the light) points below "
       "the horizon, so its light comes from below the ground and travels upwards; give the "
       "direction towards the light, as 0 1 0 for a sun straight above"},
      {"in the horizon",
       {{{{1, 0, 0}, 1}}, "", ""},
       StatusCode::BAD_INPUT,
       "light source 1: the direction 1 0 0 (from the scene towards the light) lies in the "
       "horizon, so its light travels along the ground and reaches a canopy only from the side; "
       "give the direction towards the light, as 0 1 0 for a sun straight above"},
      {"no intensity",
       {{{{0, 1, 0}, 0}}, "", ""},
       StatusCode::BAD_INPUT,
       "light source 1: the intensity '0' is out of range (more than 0)"},
      {"a negative intensity",
       {{{{0, 1, 0}, -2}}, "", ""},
       StatusCode::BAD_INPUT,
       "light source 1: the intensity '-2' is out of range (more than 0)"},
      {"a number that is not one",
       {{{{0, nan, 0}, 1}}, "", ""},
       StatusCode::BAD_INPUT,
       "light source 1: a number is not finite"},
      {"a sky that is no table",
       {{}, "not a sky\n", "the sky"},
       StatusCode::BAD_INPUT,
       "the sky table the sky cannot be read"},
      {"a sky file that is not there",
       {{}, "no_such_sky.txt", ""},
       StatusCode::NOT_FOUND,
       "the sky file no_such_sky.txt cannot be read"},
  };
  Scene scene(Specification::FromText(BED));
  AddLeaves(scene);
  const LightResult before = Lit(scene);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Status status = scene.SetLight(c.light);
    EXPECT_EQ(status.code, c.code);
    EXPECT_EQ(status.message, c.message);
  }
  SceneLight many;
  many.sources.assign(51, ParallelLight{});
  EXPECT_EQ(scene.SetLight(many).message, "at most 50 light sources, not 51");
  ExpectSameAnswers(Lit(scene), before);
}

}  // namespace

}  // namespace lumvera
