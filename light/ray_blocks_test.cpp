// Rays in blocks: the answers of a seed are the same bit for bit whatever
// the number of threads, in every shooting mode, and each block's stream
// depends on its place in the simulation alone.
#include "light/ray_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "geometry/primitive.h"
#include "geometry/vector.h"
#include "light/random.h"
#include "light/shoot_from_above.h"
#include "light/shoot_from_query.h"
#include "light/shoot_from_sources.h"
#include "light/sky.h"
#include "light/test_light_scene.h"
#include "model/query.h"

namespace lumvera {

namespace {

// Bit for bit: comparing the bytes sees what a tolerance would hide.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

// What a run leaves behind: every primitive's light, the interactions and
// the messages (the hit-share line among them).
struct Outcome {
  std::vector<float> light;
  std::int32_t interactions;
  std::string messages;
  std::vector<float> answers;
};

void UseLeafSides(FieldSettings& settings) {
  for (int side = 0; side < 2; ++side) {
    Material& m = settings.material_table[side];
    for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s) {
      m.reflectance[s] = 0.35f - 0.05f * s;
      m.transmittance[s] = 0.55f;
    }
  }
}

// Some 300 random leaves over a dark ground in a 2 x 1 x 2 domain.
void BuildCanopy(LightScene& scene) {
  UseTestSettings(scene);
  const float low[3] = {0, 0, 0};
  const float size[3] = {2, 1, 2};
  UseGrid(scene, 8, 4, 8, low, size);
  FieldSettings& settings = scene.settings;
  UseLeafSides(settings);
  settings.maximum_depth = -1;
  settings.roulette_threshold = 0.1f;
  settings.material_count = 3;
  AddHorizontalLeaf(scene, 0, 0, 2, 2, 0.001f, 2);
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int i = 0; i < 300; ++i) {
    float v[9];
    const float c[3] = {0.1f + 1.8f * unit(random), 0.2f + 0.7f * unit(random),
                        0.1f + 1.8f * unit(random)};
    for (int k = 0; k < 9; ++k) v[k] = c[k % 3] + 0.12f * (unit(random) - 0.5f);
    Primitive* leaf = AddFieldPrimitive(scene, PRIM_TRIANGLE, 9, v);
    leaf->materials[0] = &settings.material_table[0];
    leaf->materials[1] = &settings.material_table[1];
    EnterIntoGrid(scene, leaf);
  }
}

// A sky whose weights rise along every row and column, brighter near the
// zenith for the rays that leave the scene.
void UseSky(LightScene& scene) {
  constexpr int columns = 19, rows = 5;
  SkyTable& sky_table = scene.sky;
  delete[] sky_table.samples;
  sky_table = SkyTable{columns, rows, new SkySample[columns * rows], false, false};
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const float weight = static_cast<float>((i + 1) * (j + 1)) / (columns * rows);
      sky_table.samples[j * columns + i] = {weight, 1.0f - 0.03f * i};
    }
  }
  scene.settings.sky_loaded = true;
}

void AddSources(FieldSettings& settings) {
  const float directions[2][3] = {{0.3f, 1, 0.2f}, {-0.6f, 0.5f, 0.1f}};
  for (int i = 0; i < 2; ++i) {
    LightSource& source = settings.light_sources[i];
    for (int c = 0; c < 3; ++c) source.direction[c] = -directions[i][c];
    Normalize(source.direction);
    const float up[3] = {0, 1, 0};
    CrossProduct(source.direction, up, source.xvec);
    Normalize(source.xvec);
    CrossProduct(source.direction, source.xvec, source.yvec);
    source.weight = i == 0 ? 0.7f : 0.3f;
  }
  settings.light_source_count = 2;
}

struct Model {
  const char* name;
  void (*set_up)(LightScene& scene);
  bool from_queries;
};

const Model MODELS[] = {
    {"vertical rays, two samples, stratified",
     [](LightScene& scene) {
       scene.settings.spectrum_samples = 2;
       scene.settings.source_spectrum[1].intensity = 0.6f;
       scene.settings.stratified_sampling = true;
     },
     false},
    // 160 000 rays in 157 blocks, many more than the threads.
    {"vertical rays anywhere, first hits",
     [](LightScene& scene) {
       scene.settings.ray_density = 40000;
       scene.settings.maximum_depth = 1;
     },
     false},
    {"light sources, one ray per spectrum",
     [](LightScene& scene) {
       AddSources(scene.settings);
       scene.settings.spectrum_samples = 3;
       scene.settings.one_ray_per_spectrum = true;
     },
     false},
    {"sky", [](LightScene& scene) { UseSky(scene); }, false},
    {"periodic canopy under a source",
     [](LightScene& scene) {
       AddSources(scene.settings);
       scene.settings.periodic_canopy = true;
     },
     false},
    {"rays from objects",
     [](LightScene& scene) {
       UseSky(scene);
       scene.settings.rays_from_objects = true;
       scene.settings.spectrum_samples = 2;
     },
     true},
};

// Every shot is on a scene of its own, built anew.
Outcome Shoot(const Model& model, int threads) {
  LightScene scene;
  MessageLog log;
  scene.messages = LogTo(log);
  BuildCanopy(scene);
  scene.settings.ray_density = 3000;
  model.set_up(scene);
  scene.settings.threads = threads;
  scene.settings.verbose = 1;
  SeedScene(scene, 17);
  scene.run = {3, 1};
  scene.hits = 0;
  Outcome outcome;
  if (model.from_queries) {
    std::vector<Query> queries(40);
    for (std::size_t q = 0; q < queries.size(); ++q) {
      Query& query = queries[q];
      query = Query{};
      query.emission_origin[0] = 0.1f + 0.045f * q;
      query.emission_origin[1] = 0.3f + 0.01f * q;
      query.emission_origin[2] = 1.0f;
      query.emission_normal[1] = 1;
      query.emission_edge1[0] = 0.05f;
      query.emission_edge2[2] = 0.05f;
      query.emission_area = 0.0025f;
    }
    std::vector<float> values(queries.size() * MAX_SPECTRUM_SAMPLES);
    EXPECT_TRUE(
        ShootFromQueries(scene, queries.data(), static_cast<int>(queries.size()), values.data())
            .ok());
    for (std::size_t q = 0; q < queries.size(); ++q) {
      for (int s = 0; s < 2; ++s) outcome.answers.push_back(values[q * MAX_SPECTRUM_SAMPLES + s]);
    }
  } else if (scene.settings.sky_loaded || scene.settings.light_source_count > 0) {
    EXPECT_TRUE(ShootFromSources(scene).ok());
  } else {
    EXPECT_TRUE(ShootFromAbove(scene).ok());
  }
  outcome.messages = LogText(log);
  outcome.interactions = static_cast<std::int32_t>(scene.hits);
  for (PrimitiveBlock* block = scene.field_primitives.first; block != nullptr;
       block = block->next) {
    for (int i = 0; i < block->count; ++i) {
      for (float value : block->prims[i].intensity) outcome.light.push_back(value);
    }
  }
  return outcome;
}

TEST(RayBlocksTest, AnswersAreTheSameForEveryNumberOfThreads) {
  for (const Model& model : MODELS) {
    SCOPED_TRACE(model.name);
    const Outcome one = Shoot(model, 1);
    ASSERT_GT(one.interactions, 100);  // the rays do meet the canopy
    ASSERT_NE(one.messages.find("rays hit an object"), std::string::npos);
    for (int threads : {2, 3, 8}) {
      SCOPED_TRACE(testing::Message() << threads << " threads");
      const Outcome many = Shoot(model, threads);
      EXPECT_EQ(many.interactions, one.interactions);
      EXPECT_EQ(many.messages, one.messages);
      EXPECT_TRUE(SameBits(many.light, one.light));
      EXPECT_TRUE(SameBits(many.answers, one.answers));
    }
  }
}

TEST(RayBlocksTest, EveryCoreIsTheSameAsAnyNumber) {
  const Outcome one = Shoot(MODELS[0], 1);
  const Outcome every = Shoot(MODELS[0], 0);
  EXPECT_EQ(every.interactions, one.interactions);
  EXPECT_TRUE(SameBits(every.light, one.light));
}

TEST(RayBlocksTest, BlockStreamsDependOnTheirPlaceAndTheSeed) {
  LightScene scene;
  SeedScene(scene, 4);
  const BlockKey key = {2, 1, 7};
  RandomStream a = BlockStream(scene.seed, key);
  RandomStream b = BlockStream(scene.seed, key);
  const double first = NextRandom(a);
  EXPECT_EQ(NextRandom(b), first);
  for (const BlockKey& other : {BlockKey{3, 1, 7}, BlockKey{2, 0, 7}, BlockKey{2, 1, 8}}) {
    RandomStream c = BlockStream(scene.seed, other);
    EXPECT_NE(NextRandom(c), first);
  }
  SeedScene(scene, 5);
  RandomStream reseeded = BlockStream(scene.seed, key);
  EXPECT_NE(NextRandom(reseeded), first);
  // The scene's own stream is not touched by the blocks'.
  SeedScene(scene, 4);
  const double own = NextRandom(scene.random);
  SeedScene(scene, 4);
  BlockStream(scene.seed, key);
  EXPECT_EQ(NextRandom(scene.random), own);
}

TEST(RayBlocksTest, WithoutTheDirectiveTheRaysAreOneSequentialStream) {
  // The sequential stream draws from the scene's generator: two runs from
  // the same seed agree with each other, and differ from the blocks'.
  const Outcome sequential = Shoot(MODELS[0], -1);
  const Outcome again = Shoot(MODELS[0], -1);
  const Outcome blocks = Shoot(MODELS[0], 1);
  EXPECT_TRUE(SameBits(sequential.light, again.light));
  EXPECT_FALSE(SameBits(sequential.light, blocks.light));
}

}  // namespace

}  // namespace lumvera
