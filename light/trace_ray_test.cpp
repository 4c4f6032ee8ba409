// Tests of the ray walk: nearest hits across cells, segment marks, leaving
// and wrapping, its messages, depth, rays from objects and energy balance.
#include "light/trace_ray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <string>

#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "geometry/trace_scene.h"
#include "light/random.h"
#include "light/sky.h"
#include "light/test_light_scene.h"
#include "light/walk_context.h"

namespace lumvera {

namespace {

enum { BLACK = 2, MIRROR = 3, LEAF_TOP = 4, LEAF_BOTTOM = 5 };

void SetMaterial(FieldSettings& settings, int k, float r, float spec_power, float t,
                 float trans_power) {
  Material& m = settings.material_table[k];
  for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s) {
    m.reflectance[s] = r;
    m.spec_power[s] = spec_power;
    m.transmittance[s] = t;
    m.trans_power[s] = trans_power;
  }
}

class TraceRayTest : public testing::Test {
 protected:
  void SetUp() override {
    scene.messages = LogTo(log);
    settings.spectrum_samples = 1;
    settings.maximum_depth = -1;
    settings.roulette_kill_probability = 0.7f;
    settings.reflectance_model = REFLECTANCE_PARCINOPY;
    SetMaterial(settings, BLACK, 0, 0, 0, 0);
    SetMaterial(settings, MIRROR, 0.9f, -1, 0, -1);
    SeedScene(scene, 3);
  }

  // An empty grid from the origin; primitives added before it are dropped.
  void MakeGrid(int nx, int ny, int nz, float sx, float sy, float sz) {
    const float low[3] = {0, 0, 0};
    const float size[3] = {sx, sy, sz};
    UseGrid(scene, nx, ny, nz, low, size);
    ASSERT_TRUE(scene.grid.ready);
  }

  Primitive* Add(std::uint8_t type, int n, const float* v, int material) {
    Primitive* p = AddFieldPrimitive(scene, type, n, v);
    p->materials[0] = p->materials[1] = &settings.material_table[material];
    EnterIntoGrid(scene, p);
    return p;
  }

  // A horizontal rectangle at height y whose normal points up.
  Primitive* Square(float y, float x0, float x1, float z0, float z1, int material) {
    const float v[12] = {x0, y, z0, x0, y, z1, x1, y, z1, x1, y, z0};
    return Add(PRIM_POLYGON, 12, v, material);
  }

  // Light absorbed by all field primitives, per sample.
  void Absorbed(double sum[3]) const {
    sum[0] = sum[1] = sum[2] = 0;
    for (PrimitiveBlock* b = scene.field_primitives.first; b != nullptr; b = b->next) {
      for (int i = 0; i < b->count; ++i) {
        for (int s = 0; s < 3; ++s) sum[s] += b->prims[i].intensity[s];
      }
    }
  }

  // The ray's walk through the scene as one sequential walk: its result.
  std::int32_t Trace(Ray& ray) {
    std::int32_t result = 0;
    EXPECT_TRUE(TraceRay(scene, ray, &result).ok());
    return result;
  }

  // What the scene's stream draws next.
  double NextRandom() { return lumvera::NextRandom(scene.random); }

  MessageLog log;
  LightScene scene;
  FieldSettings& settings = scene.settings;
};

Ray MakeRay(float x, float y, float z, float dx, float dy, float dz) {
  const float len = std::sqrt(dx * dx + dy * dy + dz * dz);
  return Ray{{x, y, z}, {dx / len, dy / len, dz / len}, 0, {1, 0, 0, 0, 0}};
}

TEST_F(TraceRayTest, NearestHitWinsWhateverTheCells) {
  // A slope listed in every cell meets the falling ray at y = 0.8; a square
  // elsewhere is listed in the same cells but missed. The horizontal square
  // lies above or below the slope's hit.
  struct Case {
    int nx, ny, nz;
    float square_y;
    bool square_first;
  } cases[] = {
      {1, 4, 1, 2.2f, false}, {1, 4, 1, 2.2f, true},  {1, 1, 1, 2.2f, false},
      {3, 7, 2, 2.2f, true},  {1, 4, 1, 0.5f, false}, {3, 7, 2, 0.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nx << "x" << c.ny << "x" << c.nz << " y=" << c.square_y);
    MakeGrid(c.nx, c.ny, c.nz, 1, 4, 1);
    const float slope_v[12] = {0, 0, 0, 0, 0, 1, 1, 4, 1, 1, 4, 0};
    Primitive* square = nullptr;
    if (c.square_first) square = Square(c.square_y, 0, 1, 0, 1, BLACK);
    Primitive* slope = Add(PRIM_POLYGON, 12, slope_v, BLACK);
    if (!c.square_first) square = Square(c.square_y, 0, 1, 0, 1, BLACK);
    Primitive* aside = Square(3, 0.6f, 1, 0, 1, BLACK);
    scene.hits = 0;

    Ray ray = MakeRay(0.2f, 3.9f, 0.5f, 0, -1, 0);
    EXPECT_EQ(Trace(ray), 1);
    const bool square_hit = c.square_y > 0.8f;
    EXPECT_FLOAT_EQ(square->intensity[0], square_hit ? 1 : 0);
    EXPECT_FLOAT_EQ(slope->intensity[0], square_hit ? 0 : 1);
    EXPECT_EQ(scene.hits, 1);
    EXPECT_EQ(aside->intensity[0], 0);
  }
}

TEST_F(TraceRayTest, EqualDistancesKeepTheFirstListed) {
  MakeGrid(1, 4, 1, 1, 4, 1);
  Primitive* older = Square(2.5f, 0, 1, 0, 1, BLACK);
  Primitive* newer = Square(2.5f, 0, 1, 0, 1, BLACK);  // first in the chain
  Ray ray = MakeRay(0.5f, 3.9f, 0.5f, 0, -1, 0);
  EXPECT_EQ(Trace(ray), 1);
  EXPECT_EQ(newer->intensity[0], 1);
  EXPECT_EQ(older->intensity[0], 0);
}

TEST_F(TraceRayTest, OriginOutsideTheGridTracesNothing) {
  MakeGrid(2, 2, 2, 2, 2, 2);
  Primitive* square = Square(0.5f, 0, 2, 0, 2, BLACK);
  const float cases[][3] = {{1, 2, 1}, {1, -0.001f, 1}, {2, 1, 1}, {1, 1, -1e-6f}, {NAN, 1, 1}};
  for (const auto& pt : cases) {
    const std::uint32_t before = SequentialWalk(scene).segment;
    Ray ray = MakeRay(pt[0], pt[1], pt[2], 0, -1, 0);
    log.clear();
    EXPECT_EQ(Trace(ray), 0);
    EXPECT_EQ(LogText(log), "");
    EXPECT_EQ(SequentialWalk(scene).segment, before);  // no segment walked
  }
  EXPECT_EQ(square->intensity[0], 0);
  EXPECT_EQ(scene.hits, 0);
}

TEST_F(TraceRayTest, RayLeavingTheGridUnhitReturnsZeroSilently) {
  MakeGrid(2, 2, 2, 2, 2, 2);
  Square(0.5f, 0, 2, 0, 2, BLACK);
  settings.verbose = 2;
  const float dirs[][3] = {{0, 1, 0}, {1, 0.2f, 0}, {-0.3f, 0.1f, -1}, {1, 1, 1}};
  for (const auto& d : dirs) {
    Ray ray = MakeRay(1, 1, 1, d[0], d[1], d[2]);
    log.clear();
    EXPECT_EQ(Trace(ray), 0);
    EXPECT_EQ(LogText(log), "");
  }
}

TEST_F(TraceRayTest, SearchLengthRunningOut) {
  struct Case {
    bool periodic;
    std::int8_t verbose;
    const char* text;
  } cases[] = {
      {false, 0, "Lumvera - internal error 1.\n"},
      {false, 2, "Lumvera - internal error 1.\nLumvera - end of ray.\n"},
      {true, 0, ""},
      {true, 2, "Lumvera - end of ray.\n"},
  };
  MakeGrid(2, 2, 2, 2, 2, 2);
  // Even a hundred times it is short of the next face, and of the top that a
  // periodic canopy's shallow ray searches on for.
  scene.grid.max_length = 0.0004f;
  for (const Case& c : cases) {
    settings.periodic_canopy = c.periodic;
    settings.verbose = c.verbose;
    Ray ray = MakeRay(0.5f, 0.5f, 0.5f, 0.99995f, 0.01f, 0);
    log.clear();
    EXPECT_EQ(Trace(ray), 0);
    // The walk's failure is a warning, its end a trace line.
    EXPECT_EQ(LogText(log, MessageLevel::TRACE), c.verbose == 2 ? "Lumvera - end of ray.\n" : "");
    EXPECT_EQ(TakeLogText(log), c.text);
  }
}

TEST_F(TraceRayTest, PeriodicRayEndsSilentlyAfterFiveLengths) {
  MakeGrid(4, 1, 4, 4, 1, 4);  // max length 18, search 90
  settings.periodic_canopy = true;
  Ray ray = MakeRay(0.5f, 0.5f, 0.5f, 1, 0, 0);
  log.clear();
  EXPECT_EQ(Trace(ray), 0);
  EXPECT_EQ(LogText(log), "");
  // 90 along x from 0.5 wraps at x = 4, 8, ... 88: 22 times.
  EXPECT_FLOAT_EQ(ray.pt[0], 0.5f - 88);

  settings.periodic_canopy = false;
  ray = MakeRay(0.5f, 0.5f, 0.5f, 1, 0, 0);
  EXPECT_EQ(Trace(ray), 0);
  EXPECT_FLOAT_EQ(ray.pt[0], 0.5f);
}

TEST_F(TraceRayTest, VerboseTwoTracesTheRay) {
  MakeGrid(1, 4, 1, 1, 4, 1);
  Square(2, 0, 1, 0, 1, BLACK);
  settings.verbose = 2;
  Ray ray = MakeRay(0.5f, 3.5f, 0.5f, 0, -1, 0);
  log.clear();
  EXPECT_EQ(Trace(ray), 1);
  EXPECT_TRUE(AllAt(log, MessageLevel::TRACE));
  EXPECT_EQ(LogText(log), "Lumvera - hit at depth 1\nLumvera - side: 0\nLumvera - end of ray.\n");
}

TEST_F(TraceRayTest, ObjectStickingOutOfTheGridIsReported) {
  MakeGrid(1, 4, 1, 1, 4, 1);
  // Just above the top face, yet listed in the top cell by the grid margin.
  const float y = 4.0f + 1.0f / 16384;
  Primitive* square = Square(y, 0, 1, 0, 1, BLACK);
  Ray ray = MakeRay(0.5f, 3.5f, 0.5f, 0, 1, 0);
  log.clear();
  EXPECT_EQ(Trace(ray), 0);
  EXPECT_TRUE(AllAt(log, MessageLevel::WARNING));
  EXPECT_EQ(LogText(log),
            "Lumvera - maybe an object sticks out of the grid!\n"
            "  depth=1, ind=1, node[ind]=4, smallest[0]=12.000000, mindist=0.500061\n"
            "  pt=(0.5,3.5,0.5)\n"
            "  dir=(0,1,0)\n");
  EXPECT_EQ(square->intensity[0], 0);
  EXPECT_EQ(scene.hits, 0);
}

TEST_F(TraceRayTest, PrimitiveMissedBeforeAWrapIsStruckAfterIt) {
  // A shallow ray passes over the square twice without striking it; after
  // its second wrap, at world x = 8.5, it comes down onto it.
  MakeGrid(4, 1, 4, 4, 1, 4);
  settings.periodic_canopy = true;
  Primitive* square = Square(0.1f, 0.2f, 0.8f, 2.2f, 2.8f, BLACK);
  Ray ray = MakeRay(0.5f, 0.9f, 2.5f, 1, -0.1f, 0);
  EXPECT_EQ(Trace(ray), 1);
  EXPECT_GT(square->intensity[0], 0);
  EXPECT_FLOAT_EQ(ray.pt[0], 0.5f - 8);
}

TEST_F(TraceRayTest, PeriodicCanopyWrapsSideways) {
  // A ray falling at a slant leaves through one side and strikes a square
  // that lies beyond the opposite side.
  struct Case {
    float pt[3];
    float dir[3];
    float square[4];   // x0, x1, z0, z1
    float shifted[3];  // the origin after the wrap; a black side leaves it there
  } cases[] = {
      {{3.5f, 0.9f, 2.5f}, {1.2f, -0.4f, 0}, {0.2f, 0.8f, 2.2f, 2.8f}, {-0.5f, 0.9f, 2.5f}},
      {{0.5f, 0.9f, 2.5f}, {-1.2f, -0.4f, 0}, {3.2f, 3.8f, 2.2f, 2.8f}, {4.5f, 0.9f, 2.5f}},
      {{2.5f, 0.9f, 3.5f}, {0, -0.4f, 1.2f}, {2.2f, 2.8f, 0.2f, 0.8f}, {2.5f, 0.9f, -0.5f}},
      {{2.5f, 0.9f, 0.5f}, {0, -0.4f, -1.2f}, {2.2f, 2.8f, 3.2f, 3.8f}, {2.5f, 0.9f, 4.5f}},
  };
  for (const Case& c : cases) {
    for (bool periodic : {true, false}) {
      MakeGrid(4, 1, 4, 4, 1, 4);
      settings.periodic_canopy = periodic;
      Primitive* square = Square(0.5f, c.square[0], c.square[1], c.square[2], c.square[3], BLACK);
      Ray ray = MakeRay(c.pt[0], c.pt[1], c.pt[2], c.dir[0], c.dir[1], c.dir[2]);
      EXPECT_EQ(Trace(ray), periodic ? 1 : 0);
      EXPECT_FLOAT_EQ(square->intensity[0], periodic ? 1 : 0);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(ray.pt[i], periodic ? c.shifted[i] : c.pt[i]);
    }
  }
}

TEST_F(TraceRayTest, EqualFaceDistancesCrossTheHigherAxisFirst) {
  // Through the corner where a side face meets the top of a periodic canopy:
  // crossing the side first would wrap (and shift) before the ray leaves.
  MakeGrid(2, 2, 2, 2, 2, 2);
  settings.periodic_canopy = true;
  struct Case {
    float pt[3];
    float dir[3];
    float after[3];
  } cases[] = {
      {{1.5f, 1.5f, 0.5f}, {1, 1, 0}, {1.5f, 1.5f, 0.5f}},   // x and y: y first, leaves
      {{0.5f, 1.5f, 1.5f}, {0, 1, 1}, {0.5f, 1.5f, -0.5f}},  // y and z: z first, wraps
  };
  for (const Case& c : cases) {
    Ray ray = MakeRay(c.pt[0], c.pt[1], c.pt[2], c.dir[0], c.dir[1], c.dir[2]);
    EXPECT_EQ(Trace(ray), 0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ray.pt[i], c.after[i]) << i;
  }
}

TEST_F(TraceRayTest, StruckSurfaceIsNotStruckAgainAtOnce) {
  // The spawned ray starts on the surface it struck; rounding may leave its
  // origin a hair before the plane, where the surface would count twice.
  MakeGrid(1, 1, 1, 1, 1, 1);
  SetMaterial(settings, LEAF_TOP, 0.5f, -1, 0.5f, -1);
  // Tilted, so that the hit points do not fall exactly on the plane.
  const float v[9] = {-1, 0.3371f, -1, -1, 0.5371f, 3, 3, 0.4171f, -1};
  Add(PRIM_TRIANGLE, 9, v, LEAF_TOP);
  for (int i = 0; i < 2000; ++i) {
    scene.hits = 0;
    // Slanted at most so far that the ray meets the plane inside the grid.
    Ray ray = MakeRay(
        static_cast<float>(0.1 + 0.8 * NextRandom()), static_cast<float>(0.5 + 0.4 * NextRandom()),
        static_cast<float>(0.1 + 0.8 * NextRandom()), static_cast<float>(0.4 * NextRandom() - 0.2),
        -1, static_cast<float>(0.4 * NextRandom() - 0.2));
    ASSERT_EQ(Trace(ray), 1);
    ASSERT_EQ(scene.hits, 1) << i;
  }
}

TEST_F(TraceRayTest, DepthLimitsTheBouncesBetweenMirrors) {
  // Two mirrors at y = 0.25 and 0.75 along a 10-long grid; a ray at 45
  // degrees strikes them every 0.5 in x, 19 times before it leaves.
  struct Case {
    int maximum_depth;
    int hits;
    float weight;  // left on the ray
  } cases[] = {{1, 1, 1}, {3, 3, 0.81f}, {-1, 19, static_cast<float>(std::pow(0.9f, 19))}};
  for (const Case& c : cases) {
    MakeGrid(10, 1, 1, 10, 1, 1);
    Square(0.25f, 0, 10, 0, 1, MIRROR);
    Square(0.75f, 0, 10, 0, 1, MIRROR);
    settings.maximum_depth = c.maximum_depth;
    scene.hits = 0;
    const std::uint32_t before = SequentialWalk(scene).segment;
    Ray ray = MakeRay(0.5f, 0.5f, 0.5f, 1, 1, 0);
    EXPECT_EQ(Trace(ray), 1);
    EXPECT_EQ(scene.hits, c.hits);
    // One segment per interaction, and one more for the ray that leaves.
    EXPECT_EQ(SequentialWalk(scene).segment - before,
              static_cast<std::uint32_t>(c.maximum_depth < 0 ? c.hits + 1 : c.hits));
    EXPECT_NEAR(ray.ray_spectrum[0], c.weight, 1e-5);
    const float absorbed = 1 - (c.maximum_depth < 0 ? c.weight : c.weight * 0.9f);
    double sum[3];
    Absorbed(sum);
    EXPECT_NEAR(sum[0], absorbed, 1e-5);
  }
}

TEST_F(TraceRayTest, RaysFromObjectsPickUpTheSky) {
  // The table owns its samples, as one read from a file does.
  scene.sky = SkyTable{3, 1, new SkySample[3]{{0, 0.9f}, {0.5f, 0.5f}, {1, 0.2f}}, false, false};
  settings.rays_from_objects = true;
  SetMaterial(settings, LEAF_TOP, 1, -1, 0, -1);
  MakeGrid(2, 2, 2, 2, 2, 2);
  Square(1.5f, 1, 2, 0, 2, BLACK);     // over the right half
  Square(0.5f, 0, 1, 0, 2, LEAF_TOP);  // mirror under the left half
  struct Case {
    float pt[3];
    float dir[3];
    std::int32_t result;
    float weight;
  } cases[] = {
      {{0.5f, 1, 1}, {0, 1, 0}, 0, 0.9f},      // straight up: the zenith sample
      {{0.5f, 1, 1}, {-1, 0.5f, 0}, 0, 0.5f},  // 63 degrees from the zenith: sample 1
      {{0.5f, 1, 1}, {0, -1, 0}, 1, 0.9f},     // mirrored up, leaves with the sky
      {{1.5f, 1, 1}, {0, 1, 0}, 0, 0},         // absorbed inside: no sky reached
      {{0.5f, 2.5f, 1}, {0, 1, 0}, 0, 0.9f},   // starts above the scene: the sky at once
      {{0.5f, 2.5f, 1}, {0, -1, 0}, 0, 0},     // starts outside, downwards: no sky
  };
  for (const Case& c : cases) {
    for (bool spectrum : {false, true}) {
      settings.one_ray_per_spectrum = spectrum;
      settings.spectrum_samples = 2;
      Ray ray = MakeRay(c.pt[0], c.pt[1], c.pt[2], c.dir[0], c.dir[1], c.dir[2]);
      ray.ray_spectrum[1] = 1;
      ray.ray_spectrum[2] = 1;
      EXPECT_EQ(Trace(ray), c.result);
      EXPECT_FLOAT_EQ(ray.ray_spectrum[0], c.weight);
      EXPECT_FLOAT_EQ(ray.ray_spectrum[1], spectrum ? c.weight : 1);
      EXPECT_FLOAT_EQ(ray.ray_spectrum[2], 1);
    }
  }
  // Downwards out of the grid the sky gives nothing.
  settings.one_ray_per_spectrum = false;
  Ray down = MakeRay(0.5f, 0.2f, 1, 0, -1, 0);
  EXPECT_EQ(Trace(down), 0);
  EXPECT_EQ(down.ray_spectrum[0], 0);
}

// A canopy of random leaves in a 4 x 4 x 4 domain, struck by vertical rays.
class EnergyTest : public TraceRayTest {
 protected:
  void Canopy() {
    MakeGrid(4, 4, 4, 4, 4, 4);
    std::mt19937 gen(17);
    std::uniform_real_distribution<float> pos(0.4f, 3.6f);
    std::uniform_real_distribution<float> off(-0.4f, 0.4f);
    for (int i = 0; i < 40; ++i) {
      const float c[3] = {pos(gen), pos(gen), pos(gen)};
      float v[9];
      for (int k = 0; k < 9; ++k) v[k] = c[k % 3] + off(gen);
      Primitive* p = Add(PRIM_TRIANGLE, 9, v, LEAF_TOP);
      p->materials[1] = &settings.material_table[LEAF_BOTTOM];
    }
  }
};

TEST_F(EnergyTest, AbsorbedPlusEscapedEqualsShot) {
  // Every interaction splits the weight into what the surface absorbs and
  // what goes on, so per sample and in expectation the two add up to what
  // was shot (exactly per ray when a ray carries one sample).
  // With Russian roulette the balance holds in expectation only: a killed ray
  // books nothing and its share rides on the survivors.
  struct Case {
    std::int8_t model;
    bool spectrum;
    bool roulette;
  } cases[] = {
      {REFLECTANCE_PARCINOPY, false, false}, {REFLECTANCE_BLINN, false, false},
      {REFLECTANCE_PHONG, false, false},     {REFLECTANCE_PARCINOPY, true, false},
      {REFLECTANCE_BLINN, true, false},      {REFLECTANCE_PHONG, true, false},
      {REFLECTANCE_PARCINOPY, false, true},  {REFLECTANCE_PARCINOPY, true, true},
  };
  const float top_r[3] = {0.3f, 0.1f, 0.45f};
  const float top_t[3] = {0.2f, 0.05f, 0.45f};
  for (int s = 0; s < 3; ++s) {
    Material& top = settings.material_table[LEAF_TOP];
    Material& bottom = settings.material_table[LEAF_BOTTOM];
    top.reflectance[s] = top_r[s];
    top.transmittance[s] = top_t[s];
    bottom.reflectance[s] = top_t[s];
    bottom.transmittance[s] = top_r[s];
    top.spec_power[s] = bottom.spec_power[s] = 2;
    top.trans_power[s] = bottom.trans_power[s] = 5;
  }
  const int rays = 3000;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.model) << (c.spectrum ? " spectrum" : " sample")
                                    << (c.roulette ? " roulette" : ""));
    settings.roulette_threshold = c.roulette ? 1.0f : 0;  // every hit plays
    Canopy();
    settings.reflectance_model = c.model;
    settings.one_ray_per_spectrum = c.spectrum;
    settings.spectrum_samples = 3;
    scene.hits = 0;
    double total[3] = {0, 0, 0};
    double total_sq[3] = {0, 0, 0};
    int struck = 0;
    for (int i = 0; i < rays; ++i) {
      const int sample = i % 3;
      Ray ray = MakeRay(static_cast<float>(4 * NextRandom()), 3.999f,
                        static_cast<float>(4 * NextRandom()), 0, -1, 0);
      if (c.spectrum) {
        ray.ray_spectrum[1] = ray.ray_spectrum[2] = 1;
      } else {
        ray.sample = sample;
      }
      double before[3];
      Absorbed(before);
      struck += Trace(ray);
      double after[3];
      Absorbed(after);
      for (int s = 0; s < 3; ++s) {
        if (!c.spectrum && s != sample) continue;
        const double escaped = ray.ray_spectrum[c.spectrum ? s : 0];
        const double energy = after[s] - before[s] + escaped;
        if (!c.spectrum && !c.roulette) {
          EXPECT_NEAR(energy, 1, 1e-4);
        }
        total[s] += energy;
        total_sq[s] += energy * energy;
      }
    }
    EXPECT_GT(struck, rays / 10);   // the canopy takes part
    EXPECT_GT(scene.hits, struck);  // and scatters
    const int per_sample = c.spectrum ? rays : rays / 3;
    for (int s = 0; s < 3; ++s) {
      const double mean = total[s] / per_sample;
      const double sigma =
          std::sqrt(std::max(0.0, total_sq[s] / per_sample - mean * mean) / per_sample);
      EXPECT_NEAR(mean, 1, 4 * sigma + 1e-4) << s;
    }
  }
}

}  // namespace

}  // namespace lumvera
