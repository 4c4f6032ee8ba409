// Progress reports for a master that asks for them: the switch, the step's rays done
// and their estimated total, and silence for a master that does not ask.
#include "field/progress_report.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "light/light_scene.h"
#include "light/progress.h"
#include "model/settings.h"

namespace lumvera {

namespace {

// The reports are the field program's own lines on its standard error stream,
// not messages of the scene: they are read there.
class ProgressReportTest : public testing::Test {
 protected:
  void SetUp() override {
    settings.number_of_runs = 1;
    settings.spectrum_samples = 1;
  }
  void TearDown() override { DisableProgressReports(scene); }

  // What one step prints when the shooting loops tell `calls` (done, total).
  std::string Step(int queries, std::initializer_list<std::pair<int, int>> calls) {
    testing::internal::CaptureStderr();
    BeginStepProgress(scene, queries);
    for (const auto& [done, total] : calls) NoteRayProgress(scene.progress, done, total);
    EndStepProgress(scene);
    return testing::internal::GetCapturedStderr();
  }

  LightScene scene;
  FieldSettings& settings = scene.settings;
};

TEST(ProgressSwitch, IsTakenOffTheFrontOnly) {
  char program[] = "Lumvera", progress[] = "-progress", spec[] = "spec.txt";
  char* with[] = {program, progress, spec, nullptr};
  int argc = 3;
  EXPECT_TRUE(TakeProgressSwitch(argc, with));
  EXPECT_EQ(argc, 2);
  EXPECT_STREQ(with[1], "spec.txt");
  EXPECT_EQ(with[2], nullptr);

  char* after[] = {program, spec, progress, nullptr};
  argc = 3;
  EXPECT_FALSE(TakeProgressSwitch(argc, after));
  EXPECT_EQ(argc, 3);
  EXPECT_STREQ(after[1], "spec.txt");
}

// Two runs of two samples are four passes; the mean of the passes seen so far stands
// for each pass still to come.
TEST_F(ProgressReportTest, EveryCountIsReportedWithTheStepsEstimatedTotal) {
  settings.number_of_runs = 2;
  settings.spectrum_samples = 2;
  EnableProgressReports(scene, 0);
  const std::string printed =
      Step(5, {{4096, 8000}, {8000, 8000}, {4000, 4000}, {8000, 8000}, {4000, 4000}});
  EXPECT_EQ(printed,
            "Lumvera - progress: 4096 of 32000 rays.\n"
            "Lumvera - progress: 8000 of 32000 rays.\n"
            "Lumvera - progress: 12000 of 24000 rays.\n"
            "Lumvera - progress: 20000 of 26666 rays.\n"
            "Lumvera - progress: 24000 of 24000 rays.\n"
            "Lumvera - progress: 24000 of 24000 rays.\n");
}

// In the rays-from-objects mode every query shoots its own pass.
TEST_F(ProgressReportTest, RaysFromObjectsCountAPassPerQuery) {
  settings.rays_from_objects = true;
  EnableProgressReports(scene, 0);
  EXPECT_EQ(Step(4, {{10, 10}}),
            "Lumvera - progress: 10 of 40 rays.\n"
            "Lumvera - progress: 10 of 10 rays.\n");
}

// A long interval leaves only the step's last report.
TEST_F(ProgressReportTest, AnIntervalLeavesTheStepsLastReport) {
  EnableProgressReports(scene, 1e9);
  EXPECT_EQ(Step(1, {{4096, 9000}, {8192, 9000}, {9000, 9000}}),
            "Lumvera - progress: 9000 of 9000 rays.\n");
}

TEST_F(ProgressReportTest, WithoutTheSwitchNothingIsPrinted) {
  EXPECT_EQ(Step(1, {{4096, 9000}, {9000, 9000}}), "");
}

}  // namespace

}  // namespace lumvera
