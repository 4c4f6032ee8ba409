// Answers of a step: one run, several runs with ratio, means and deviations,
// query groups, queries without primitive, and rays from objects. The answers
// are caught here instead of going to a master.
#include "field/answer_queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "comm/comm_link.h"
#include "comm/communication.h"
#include "light/light_scene.h"
#include "light/query_list.h"
#include "light/sky.h"
#include "light/test_light_scene.h"

namespace lumvera {

namespace {

struct SentAnswer {
  int master;
  std::uint32_t module_id;
  CommModule answer;
};

std::vector<SentAnswer> sent;

}  // namespace

// Stands in for the link: records every answer.
void AnswerCommModule(FieldLink&, int master, std::uint32_t module_id,
                      const CommModule* comm_symbol) {
  sent.push_back({master, module_id, *comm_symbol});
}

namespace {

class AnswerQueriesTest : public testing::Test {
 protected:
  void SetUp() override {
    UseTestSettings(scene);
    scene.messages = LogTo(log);
    const float low[3] = {-2, -1, -2};
    const float size[3] = {4, 2, 4};
    UseGrid(scene, 4, 2, 4, low, size);
    sent.clear();
    queries.clear();
  }
  // The list borrowed the test's queries; the scene must not free them.
  void TearDown() override { query_list = QueryList{}; }

  // Adds a query of `parameter_count` parameters for module `module_id`.
  void AddQuery(int module_id, int parameter_count, Primitive* prim) {
    Query q = {};
    q.module_id = module_id;
    q.master = 0;
    q.parameter_count = parameter_count;
    q.primitive = prim;
    queries.push_back(q);
    query_list.queries = queries.data();
    query_list.count = static_cast<int>(queries.size());
    query_list.capacity = query_list.count;
  }

  // A black horizontal triangle at height 0.
  Primitive* AddTriangle(float x0, float z0, float x1, float z1, float x2, float z2) {
    const float v[9] = {x0, 0, z0, x1, 0, z1, x2, 0, z2};
    Primitive* prim = AddFieldPrimitive(scene, PRIM_TRIANGLE, 9, v);
    prim->materials[0] = prim->materials[1] = &scene.settings.material_table[0];
    EnterIntoGrid(scene, prim);
    return prim;
  }

  MessageLog log;
  LightScene scene;
  FieldLink link;  // its answers go to AnswerCommModule above
  QueryList& query_list = scene.queries;
  FieldSettings& field_settings = scene.settings;
  std::vector<Query> queries;
};

float Value(const SentAnswer& s, int slot) { return s.answer.parameters[slot].value; }
bool IsSet(const SentAnswer& s, int slot) { return s.answer.parameters[slot].is_set != 0; }

// Leaf 1 (x from -1 to 0) is two triangles of module 1; leaf 2 (x from 0 to
// 1) is one polygon of module 2; they fill the box, so every ray hits one of
// them. Each answer is the light its leaf absorbed per unit density: its area.
TEST_F(AnswerQueriesTest, OneRunAnswersEachGroupWithItsAbsorbedLight) {
  Primitive* a = AddTriangle(-1, 0, -1, 1, 0, 1);
  Primitive* b = AddTriangle(-1, 0, 0, 1, 0, 0);
  Primitive* c = AddHorizontalLeaf(scene, 0, 0, 1, 1, 0);
  AddQuery(1, 3, a);
  AddQuery(1, 3, b);
  AddQuery(2, 1, c);
  AddQuery(3, 2, nullptr);  // its module was followed by 'L'
  field_settings.ray_density = 1000;
  field_settings.spectrum_samples = 2;
  field_settings.source_spectrum[1].intensity = 0.5f;
  ASSERT_TRUE(AnswerQueries(scene, link).ok());
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].module_id, 1u);
  EXPECT_EQ(sent[1].module_id, 2u);
  EXPECT_EQ(sent[2].module_id, 3u);
  // Three parameters, two samples: the third slot goes back empty.
  EXPECT_EQ(sent[0].answer.parameter_count, 3);
  EXPECT_TRUE(IsSet(sent[0], 0) && IsSet(sent[0], 1));
  EXPECT_FALSE(IsSet(sent[0], 2));
  // One parameter: only sample 0 goes back.
  EXPECT_EQ(sent[1].answer.parameter_count, 1);
  // 2000 rays for sample 0, 1000 for sample 1, split evenly between leaves.
  const double sigma0 = std::sqrt(2000 * 0.25) / 1000;
  const double sigma1 = std::sqrt(1000 * 0.25) / 1000;
  EXPECT_NEAR(Value(sent[0], 0), 1.0, 4 * sigma0);
  EXPECT_NEAR(Value(sent[0], 1), 0.5, 4 * sigma1);
  EXPECT_NEAR(Value(sent[0], 0) + Value(sent[1], 0), 2.0, 1e-5);
  EXPECT_NEAR(Value(sent[0], 0), (a->intensity[0] + b->intensity[0]) / 1000, 1e-5);
  // Without a primitive: zeros.
  EXPECT_EQ(sent[2].answer.parameter_count, 2);
  EXPECT_EQ(Value(sent[2], 0), 0.0f);
  EXPECT_EQ(Value(sent[2], 1), 0.0f);
  EXPECT_TRUE(IsSet(sent[2], 0) && IsSet(sent[2], 1));
}

TEST_F(AnswerQueriesTest, VerboseRunReportsEveryStep) {
  Primitive* leaf = AddHorizontalLeaf(scene, 0, 0, 1, 1, 0);
  AddQuery(7, 1, leaf);
  field_settings.ray_density = 100;
  field_settings.verbose = 1;
  log.clear();
  ASSERT_TRUE(AnswerQueries(scene, link).ok());
  EXPECT_TRUE(AllAt(log, MessageLevel::PROGRESS));
  EXPECT_EQ(LogText(log),
            "All primitives are in box: (0,0,0) to (1,0,1)\n"
            "Lumvera - shooting 100 rays.\n"
            "Lumvera - 100.00% rays hit an object (100 out of 100 rays).\n"
            "Lumvera - starting answering 1 querie(s).\n"
            "Lumvera - intensity reaching primitive 0 is 1\n");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Value(sent[0], 0), 1.0f);
}

struct RunsCase {
  const char* name;
  int samples;
  int parameter_count;
  bool answered;
  bool per_sample_slots;
};

// Four runs over the two leaves of the first test, with every ray carrying
// both samples (weights 1 and 0.5): the ratio is 2 in every run, so its
// deviation is 0; the mean of sample 0 is the leaf's area and its deviation
// the spread of the hits between runs.
TEST_F(AnswerQueriesTest, SeveralRunsGiveRatioMeansAndDeviations) {
  const RunsCase cases[] = {
      {"six_parameters", 2, 6, true, true},
      {"four_parameters", 2, 4, true, false},
      {"one_parameter", 2, 1, false, false},
      {"one_sample", 1, 4, true, true},
  };
  for (const RunsCase& c : cases) {
    SetUp();
    Primitive* left = AddHorizontalLeaf(scene, -1, 0, 0, 1, 0);
    Primitive* right = AddHorizontalLeaf(scene, 0, 0, 1, 1, 0);
    AddQuery(1, c.parameter_count, left);
    AddQuery(2, c.parameter_count, right);
    field_settings.number_of_runs = 4;
    field_settings.ray_density = 1000;
    field_settings.spectrum_samples = c.samples;
    field_settings.source_spectrum[1].intensity = 0.5f;
    field_settings.one_ray_per_spectrum = true;
    ASSERT_TRUE(AnswerQueries(scene, link).ok());
    if (!c.answered) {
      EXPECT_TRUE(sent.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(sent.size(), 2u) << c.name;
    const SentAnswer& s = sent[0];
    EXPECT_EQ(s.answer.parameter_count, c.parameter_count) << c.name;
    ASSERT_TRUE(IsSet(s, 0) && IsSet(s, 1)) << c.name;
    EXPECT_NEAR(Value(s, 0), c.samples > 1 ? 2.0 : 0.0, 1e-5) << c.name;
    EXPECT_NEAR(Value(s, 1), 0.0, 2e-3) << c.name;
    if (!c.per_sample_slots) {
      for (int slot = 2; slot < c.parameter_count; ++slot) EXPECT_FALSE(IsSet(s, slot)) << c.name;
      continue;
    }
    const double sigma = std::sqrt(2000 * 0.25) / 1000;  // one run's spread
    EXPECT_NEAR(Value(s, 2), 1.0, 4 * sigma / 2) << c.name;
    EXPECT_GT(Value(s, 3), 0.0f) << c.name;
    EXPECT_LT(Value(s, 3), 4 * sigma) << c.name;
    // Both leaves together catch every ray in every run.
    EXPECT_NEAR(Value(s, 2) + Value(sent[1], 2), 2.0, 1e-5) << c.name;
    if (c.samples > 1) {
      EXPECT_NEAR(Value(s, 4), Value(s, 2) / 2, 1e-5) << c.name;
      EXPECT_NEAR(Value(s, 5), Value(s, 3) / 2, 1e-5) << c.name;
    }
  }
}

// A polygon of two triangles that fills the box is one object: every ray of
// every run lands on it, so its total is 1 with no spread, and its ratio of
// sample 0 to sample 1 is the object's 2, not the sum of its members' ratios.
TEST_F(AnswerQueriesTest, SeveralRunsTakeAGroupsRatioAndSpreadFromItsTotals) {
  AddQuery(1, 6, AddTriangle(0, 0, 0, 1, 1, 1));
  AddQuery(1, 6, AddTriangle(0, 0, 1, 1, 1, 0));
  field_settings.number_of_runs = 4;
  field_settings.ray_density = 500;
  field_settings.spectrum_samples = 2;
  field_settings.source_spectrum[1].intensity = 0.5f;
  field_settings.one_ray_per_spectrum = true;
  ASSERT_TRUE(AnswerQueries(scene, link).ok());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NEAR(Value(sent[0], 0), 2.0, 1e-5);
  EXPECT_NEAR(Value(sent[0], 1), 0.0, 1e-3);
  EXPECT_NEAR(Value(sent[0], 2), 1.0, 1e-5);
  EXPECT_NEAR(Value(sent[0], 3), 0.0, 1e-3);
  EXPECT_NEAR(Value(sent[0], 4), 0.5, 1e-5);
  EXPECT_NEAR(Value(sent[0], 5), 0.0, 1e-3);
}

// A sample 1 that receives nothing adds nothing to the ratio sums; the ratio
// slots are 0, not a division by zero.
TEST_F(AnswerQueriesTest, RatioSkipsRunsWithoutSampleOne) {
  AddQuery(1, 6, AddHorizontalLeaf(scene, 0, 0, 1, 1, 0));
  field_settings.number_of_runs = 3;
  field_settings.spectrum_samples = 2;
  field_settings.source_spectrum[1].intensity = 0;
  field_settings.ray_density = 100;
  ASSERT_TRUE(AnswerQueries(scene, link).ok());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(Value(sent[0], 0), 0.0f);
  EXPECT_EQ(Value(sent[0], 1), 0.0f);
  EXPECT_FLOAT_EQ(Value(sent[0], 2), 1.0f);
  EXPECT_FLOAT_EQ(Value(sent[0], 3), 0.0f);
}

// Rays from objects: no rays are shot into the scene; each query's rays
// bring back the sky, an even 0.6 over the open domain.
TEST_F(AnswerQueriesTest, RaysFromObjectsAnswerWithTheSky) {
  scene.sky.samples_per_row = 1;
  scene.sky.rows = 1;
  scene.sky.samples = new SkySample[1]{{0, 0.6f}};
  field_settings.rays_from_objects = true;
  Query q = {};
  q.parameter_count = 1;
  q.emission_normal[1] = 1;
  q.emission_edge1[0] = 0.1f;
  q.emission_edge2[2] = 0.1f;
  q.emission_area = 0.01f;
  queries.push_back(q);
  query_list.queries = queries.data();
  query_list.count = 1;
  ASSERT_TRUE(AnswerQueries(scene, link).ok());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_NEAR(Value(sent[0], 0), 0.6f, 1e-5f);
}

}  // namespace

}  // namespace lumvera
