// Progress reports of a step: the shooting loops' ray counts, pass by pass, summed
// into the step's rays done and an estimate of its rays in all.
#include "field/progress_report.h"

#include <chrono>
#include <cstring>
#include <mutex>

#include "field/field_messages.h"
#include "light/light_scene.h"
#include "light/progress.h"
#include "light/shoot_tally.h"
#include "light/step_rays.h"
#include "model/message.h"
#include "model/settings.h"

namespace lumvera {

namespace {

using Clock = std::chrono::steady_clock;

struct StepProgress {
  double interval_seconds = PROGRESS_INTERVAL_SECONDS;
  StepRays rays;
  Clock::time_point last_report;
};

// The hook may be called from several shooting threads.
std::mutex progress_mutex;
StepProgress progress;

void Report(std::uint64_t done, std::uint64_t total) {
  LumveraMessage(StandardErrorSink(), MessageLevel::PROGRESS, "progress: %llu of %llu rays.\n",
                 static_cast<unsigned long long>(done), static_cast<unsigned long long>(total));
  progress.last_report = Clock::now();
}

void HearRays(void*, std::uint64_t done, std::uint64_t total) {
  std::lock_guard<std::mutex> lock(progress_mutex);
  TallyRays(progress.rays, done, total);
  const std::chrono::duration<double> since = Clock::now() - progress.last_report;
  if (since.count() >= progress.interval_seconds)
    Report(RaysDone(progress.rays), EstimatedRays(progress.rays));
}

}  // namespace

bool TakeProgressSwitch(int& argc, char** argv) {
  if (argc < 2 || argv[1] == nullptr || std::strcmp(argv[1], PROGRESS_SWITCH) != 0) return false;
  for (int i = 1; i + 1 < argc; ++i) argv[i] = argv[i + 1];
  argv[--argc] = nullptr;
  return true;
}

void EnableProgressReports(LightScene& scene, double interval_seconds) {
  std::lock_guard<std::mutex> lock(progress_mutex);
  progress.interval_seconds = interval_seconds;
  scene.progress = {HearRays, nullptr};
}

void DisableProgressReports(LightScene& scene) { scene.progress = {nullptr, nullptr}; }

void BeginStepProgress(const LightScene& scene, int query_count) {
  if (scene.progress.hook != HearRays) return;
  std::lock_guard<std::mutex> lock(progress_mutex);
  const double interval = progress.interval_seconds;
  progress = StepProgress{};
  progress.interval_seconds = interval;
  progress.rays = StartStepRays(scene.settings, query_count);
  progress.last_report = Clock::now();
}

void EndStepProgress(const LightScene& scene) {
  if (scene.progress.hook != HearRays) return;
  std::lock_guard<std::mutex> lock(progress_mutex);
  Report(RaysDone(progress.rays), RaysDone(progress.rays));
}

}  // namespace lumvera
