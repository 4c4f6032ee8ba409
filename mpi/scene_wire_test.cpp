// A step shared among ranks that are threads of this test, its scene and its
// blocks going as the bytes MPI would carry: the light every primitive
// absorbed and the hits are one scene's lit alone, bit for bit.
#include "mpi/scene_wire.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "light/block_share.h"
#include "light/light_step.h"
#include "mpi/block_wire.h"
#include "specification/directive_table.h"

namespace lumvera {

namespace {

// Small leaves that reflect and transmit, lit by vertical rays and scattered
// until the roulette ends them.
void MakeScene(LightScene& scene, int threads, bool stratified) {
  // MakeScene is deterministic: the generator's fixed seed gives the same 300 triangles in the
  // same order on every call. The comparison of the reference scene with rank 0's scene relies on
  // this.
  SetDefaultSettings(scene);
  FieldSettings& settings = scene.settings;
  settings.threads = threads;
  settings.stratified_sampling = stratified;
  settings.verbose = 0;
  settings.maximum_depth = -1;
  settings.roulette_threshold = 0.1f;
  settings.roulette_kill_probability = 0.5f;
  settings.ray_density = 2000;
  settings.material_table[1].reflectance[0] = 0.35f;
  settings.material_table[1].transmittance[0] = 0.55f;
  SeedScene(scene, 17);
  Grid& grid = scene.grid;
  for (int i = 0; i < 3; ++i) {
    grid.grid_size[i] = 4;
    grid.position[i] = 0;
    grid.domain_size[i] = 2;
  }
  PrepareGrid(grid);
  OpenGrid(grid);
  ASSERT_TRUE(ResetPrimitiveList(scene.field_primitives));
  std::mt19937 random(3);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  // Each base point lies in [0.2, 1.8] and each corner is within 0.1 of it, so every corner falls
  // in [0.1, 1.9], inside the domain from 0 to 2.
  for (int t = 0; t < 300; ++t) {
    const float base[3] = {0.2f + 1.6f * unit(random), 0.2f + 1.6f * unit(random),
                           0.2f + 1.6f * unit(random)};
    float v[9];
    // k % 3 picks the base's x, y or z for each of the three corners.
    for (int k = 0; k < 9; ++k) v[k] = base[k % 3] + 0.2f * (unit(random) - 0.5f);
    ASSERT_TRUE(AddPrimitive(settings, {}, PRIM_TRIANGLE, 9, scene.field_primitives, v).ok());
    Primitive* prim = LastPrimitive(scene.field_primitives);
    prim->materials[1] = &settings.material_table[1];
    AddToGrid(settings, {}, grid, prim);
  }
}

std::vector<float> Absorbed(const LightScene& scene) {
  std::vector<float> out;
  // The values come in entry order, which is the same in both scenes because both were built by
  // MakeScene.
  for (const Primitive* prim : scene.grid.entries) out.push_back(prim->intensity[0]);
  return out;
}

// One rank's results on their way to rank 0, as bytes.
struct Mailbox {
  std::mutex lock;
  std::condition_variable arrived;
  std::deque<std::vector<char>> messages;

  void Put(std::vector<char> bytes) {
    std::lock_guard<std::mutex> hold(lock);
    messages.push_back(std::move(bytes));
    // The notify happens under the lock. Take's predicate also covers spurious wakeups and a
    // message that was already waiting.
    arrived.notify_all();
  }
  std::vector<char> Take() {
    std::unique_lock<std::mutex> hold(lock);
    arrived.wait(hold, [&] { return !messages.empty(); });
    std::vector<char> bytes = std::move(messages.front());
    messages.pop_front();
    return bytes;
  }
};

struct Case {
  int ranks;
  int threads;
  // Stratified vertical rays go in beams of neighbours, each ray on a
  // stream of its own.
  bool stratified;
};

class SharedStepTest : public testing::TestWithParam<Case> {};

TEST_P(SharedStepTest, RanksGiveTheAnswersOfOneScene) {
  const Case c = GetParam();
  LightScene alone;
  MakeScene(alone, c.threads, c.stratified);
  ASSERT_TRUE(RunLightStep(alone).ok());

  LightScene first;
  MakeScene(first, c.threads, c.stratified);
  // Slot r of steps carries rank r's packed scene and slot r of results carries its packed block
  // results. Slot 0 of each is never used.
  std::vector<Mailbox> steps(static_cast<std::size_t>(c.ranks));
  std::vector<Mailbox> results(static_cast<std::size_t>(c.ranks));
  BlockShare rank_zero = {0, c.ranks, {}, {}, {}, {}};
  rank_zero.share_step = [&](const LightScene& scene) {
    std::vector<char> bytes;
    PackStepScene(scene, bytes);
    for (int r = 1; r < c.ranks; ++r) steps[r].Put(bytes);
    return Status{};
  };
  // The text outlives every call to receive, so a failure message stays readable until the merge
  // has copied it.
  std::string failure_text;
  rank_zero.receive = [&](int from, BlockResult& result) {
    const std::vector<char> bytes = results[from].Take();
    EXPECT_TRUE(UnpackBlockResult(bytes.data(), bytes.size(), result, failure_text));
    // This always reports success; a broken unpack shows up only as a failed expectation.
    return Status{};
  };
  first.share = &rank_zero;

  std::vector<std::thread> others;
  for (int r = 1; r < c.ranks; ++r) {
    // r is captured by value because the loop variable changes before the thread reads it.
    others.emplace_back([&, r] {
      BlockShare share = {r, c.ranks, {}, {}, {}, [] { return Status{}; }};
      share.send = [&, r](const BlockResult& result) {
        std::vector<char> bytes;
        PackBlockResult(result, bytes);
        results[r].Put(std::move(bytes));
        return Status{};
      };
      LightScene scene;
      scene.share = &share;
      // Each other rank blocks here until rank 0's RunLightStep shares the step through
      // share_step.
      const std::vector<char> bytes = steps[r].Take();
      ASSERT_TRUE(UnpackStepScene(bytes.data(), bytes.size(), scene).ok());
      EXPECT_TRUE(RunLightStep(scene).ok());
    });
  }
  // Rank 0 traces on the test's own thread. Its receive blocks on the results mailboxes while the
  // other threads trace their share.
  EXPECT_TRUE(RunLightStep(first).ok());
  for (std::thread& other : others) other.join();

  // More than 1000 hits shows that the step did real work, so the equalities below cannot pass
  // with zero on both sides.
  EXPECT_GT(alone.hits, 1000);
  EXPECT_EQ(first.hits, alone.hits);
  const std::vector<float> expected = Absorbed(alone);
  const std::vector<float> got = Absorbed(first);
  ASSERT_EQ(got.size(), expected.size());
  // memcmp compares bits, so any difference in rounding or in the order of summing fails the test,
  // even one that equality of floats would let through.
  EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * sizeof(float)), 0);
}

// The cases cover 2 and 3 ranks, 1 and 2 threads, and stratified sampling on and off.
INSTANTIATE_TEST_SUITE_P(RanksAndThreads, SharedStepTest,
                         testing::Values(Case{2, 1, false}, Case{2, 2, false}, Case{3, 1, false},
                                         Case{3, 2, false}, Case{2, 1, true}, Case{3, 2, true}));

TEST(BlockWireTest, BrokenBytesAreNoResult) {
  BlockResult result = {};
  result.hits = 3;
  result.deposits = {{1, 0, 0.5f}, {2, 0, 0.25f}};
  result.failure = "a lobe without an axis.\n";
  std::vector<char> bytes;
  PackBlockResult(result, bytes);
  BlockResult back = {};
  std::string text;
  ASSERT_TRUE(UnpackBlockResult(bytes.data(), bytes.size(), back, text));
  EXPECT_EQ(back.hits, 3);
  EXPECT_EQ(back.deposits.size(), 2u);
  EXPECT_STREQ(back.failure, "a lobe without an axis.\n");
  // Losing the last byte must make the whole result unreadable, not a shortened one.
  EXPECT_FALSE(UnpackBlockResult(bytes.data(), bytes.size() - 1, back, text));
}

}  // namespace

}  // namespace lumvera
