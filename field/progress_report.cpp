// Progress reports of a step: the shooting loops' ray counts, pass by pass, summed
// into the step's rays done and an estimate of its rays in all.
#include "field/progress_report.h"

#include <chrono>
#include <cstring>
#include <mutex>

#include "light/light_scene.h"
#include "light/progress.h"
#include "light/shoot_tally.h"
#include "model/message.h"
#include "model/settings.h"

namespace {

using Clock = std::chrono::steady_clock;

struct StepProgress {
  double interval_seconds = PROGRESS_INTERVAL_SECONDS;
  std::uint64_t expected_passes = 0;
  std::uint64_t finished_passes = 0;
  std::uint64_t finished_rays = 0;  // rays of the finished passes
  std::uint64_t current_done = 0;
  std::uint64_t current_total = 0;
  Clock::time_point last_report;
};

// The hook may be called from several shooting threads.
std::mutex progress_mutex;
StepProgress progress;

std::uint64_t RaysDone() { return progress.finished_rays + progress.current_done; }

// The passes seen so far stand for the ones still to come.
std::uint64_t EstimatedTotal() {
  const std::uint64_t known = progress.finished_rays + progress.current_total;
  const std::uint64_t seen = progress.finished_passes + (progress.current_total > 0 ? 1 : 0);
  if (seen == 0 || progress.expected_passes <= seen) return known;
  return known + (progress.expected_passes - seen) * (known / seen);
}

void Report(std::uint64_t done, std::uint64_t total) {
  LumveraMessage("progress: %llu of %llu rays.\n", static_cast<unsigned long long>(done),
                 static_cast<unsigned long long>(total));
  progress.last_report = Clock::now();
}

void HearRays(void*, std::uint64_t done, std::uint64_t total) {
  std::lock_guard<std::mutex> lock(progress_mutex);
  if (done >= total) {
    progress.finished_rays += total;
    ++progress.finished_passes;
    progress.current_done = 0;
    progress.current_total = 0;
  } else {
    progress.current_done = done;
    progress.current_total = total;
  }
  const std::chrono::duration<double> since = Clock::now() - progress.last_report;
  if (since.count() >= progress.interval_seconds) Report(RaysDone(), EstimatedTotal());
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
  const FieldSettings& settings = scene.settings;
  std::uint64_t passes = settings.number_of_runs > 1 ? settings.number_of_runs : 1;
  if (!settings.one_ray_per_spectrum)
    passes *= static_cast<std::uint64_t>(SpectrumSampleCount(settings));
  if (settings.rays_from_objects) passes *= query_count > 0 ? query_count : 0;
  std::lock_guard<std::mutex> lock(progress_mutex);
  const double interval = progress.interval_seconds;
  progress = StepProgress{};
  progress.interval_seconds = interval;
  progress.expected_passes = passes;
  progress.last_report = Clock::now();
}

void EndStepProgress(const LightScene& scene) {
  if (scene.progress.hook != HearRays) return;
  std::lock_guard<std::mutex> lock(progress_mutex);
  Report(RaysDone(), RaysDone());
}
