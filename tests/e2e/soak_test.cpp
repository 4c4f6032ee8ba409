// A day's load in a few minutes: a master drives Lumvera for hundreds of steps
// with a changing scene, and the field's resident memory must stay flat once
// the scene's size is steady.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "comm/comm_master.h"
#include "tests/e2e/master_fixture.h"

namespace lumvera {

namespace {

using namespace master_fixture;

// The warm-up is long because the sanitizer's allocator keeps filling its
// per-size caches for a hundred steps or so before it levels off.
constexpr int WARM_UP_STEPS = 120;
constexpr int MEASURED_STEPS = 180;
// Allocator slack: the grid and query list are freed and made again each step,
// so a few pages may move, but nothing may grow with the number of steps.
constexpr long RESIDENT_SLACK_KIB = 1024;

// The resident set of a process in KiB, from the kernel's own account.
long ResidentKiB(long pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// A small deterministic generator, so every run sends the same scenes.
struct SceneRandom {
  std::uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
  }
};

class SoakTest : public InScratchDirectory, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    InScratchDirectory::SetUp();
    // Under AddressSanitizer freed blocks wait in a quarantine of up to
    // 256 MiB, which would look like growth; the field goes without.
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string options = asan != nullptr ? std::string(asan) + ":" : std::string();
    setenv("ASAN_OPTIONS", (options + "quarantine_size_mb=0").c_str(), 1);
  }

  void TearDown() override {
    CMTerminateFields(link);
    InScratchDirectory::TearDown();
  }

  void StartSoakField(bool remove_objects) {
    StartLumvera(std::string("domain size: 10x4x10\nposition: -5 -1 -5\n") +
                 "grid size: 20x8x20\nseed: 17\nray density: 40\n" + "light source: 0.3 1 0.2 1\n" +
                 (remove_objects ? "" : "remove objects: off\n"));
  }

  // A canopy whose leaf count (100 to 200) and leaf places change every
  // step; each leaf is E(1) followed by F with one polygon.
  void SendCanopy(int step) {
    SceneRandom random{static_cast<std::uint32_t>(step) * 2654435761u};
    const int leaves = 100 + static_cast<int>(random.Next() * 101);
    TurtleState turtle = UprightTurtle();
    for (int i = 0; i < leaves; ++i) {
      CommModule modules[2] = {Module("E", {1}), Module("F", {1})};
      ASSERT_EQ(CMSendCommSymbol(link, 0, static_cast<std::uint32_t>(i), modules, &turtle), 1);
      const float x = -4.5f + 9 * random.Next();
      const float z = -4.5f + 9 * random.Next();
      const float y = 2.5f * random.Next();
      const float size = 0.1f + 0.3f * random.Next();
      CMSendString(link, 0, "polygon\n");
      const float corners[4][2] = {{x, z}, {x, z + size}, {x + size, z + size}, {x + size, z}};
      for (const auto& c : corners) {
        char line[96];
        std::snprintf(line, sizeof line, "%g %g %g\n", c[0], y, c[1]);
        CMSendString(link, 0, line);
      }
    }
  }

  // A step that adds nothing to the scene: the query is dropped because A
  // makes no primitive, yet the light runs over the scene kept so far.
  void SendNothingNew() {
    TurtleState turtle = UprightTurtle();
    CommModule modules[2] = {Module("E", {1}), Module("A", {})};
    ASSERT_EQ(CMSendCommSymbol(link, 0, 0, modules, &turtle), 0) << "A opens no data block";
  }
};

// With "remove objects" on, every step is a new canopy; with it off, the
// first steps build the scene up and the rest answer its queries again and
// again. Either way the field's memory must not creep up.
TEST_P(SoakTest, ResidentMemoryStaysFlatOverHundredsOfSteps) {
  const bool remove_objects = GetParam();
  StartSoakField(remove_objects);
  const long pid = CMFieldProcessId(link, 0);
  ASSERT_GT(pid, 0);

  long settled = 0;
  long highest = 0;
  std::size_t answers_last_step = 0;
  for (int step = 0; step < WARM_UP_STEPS + MEASURED_STEPS; ++step) {
    ASSERT_EQ(CMBeginTransmission(link), 1) << "step " << step;
    if (remove_objects || step < 10) {
      SendCanopy(step);
    } else {
      SendNothingNew();
    }
    ASSERT_EQ(CMEndTransmission(link, 0), 1) << "step " << step;
    const std::vector<Answer> answers = ReadAnswers(link, 0);
    ASSERT_FALSE(answers.empty()) << "step " << step;
    answers_last_step = answers.size();

    const long resident = ResidentKiB(pid);
    ASSERT_GT(resident, 0);
    if (step < WARM_UP_STEPS) {
      settled = std::max(settled, resident);
    } else {
      highest = std::max(highest, resident);
    }
  }
  if (!remove_objects) {
    EXPECT_GT(answers_last_step, 900u) << "the kept queries are answered";
  }
  std::printf("resident after warm-up %ld KiB, highest later %ld KiB\n", settled, highest);
  EXPECT_LE(highest, settled + RESIDENT_SLACK_KIB);
}

INSTANTIATE_TEST_SUITE_P(RemoveObjects, SoakTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("On") : std::string("Off");
                         });

}  // namespace

}  // namespace lumvera
