// Watching a step's passes and telling its progress.
#include "light/step_watch.h"

#include "light/light_scene.h"

namespace lumvera {

namespace {

void HearRays(void* context, std::uint64_t done, std::uint64_t total) {
  // The shooting passes call this through scene.progress with the watch as context; the lock
  // serializes their tallies across threads.
  StepWatch& watch = *static_cast<StepWatch*>(context);
  std::lock_guard<std::mutex> lock(watch.mutex);
  TallyRays(watch.rays, done, total);
  const auto now = std::chrono::steady_clock::now();
  // Every report is tallied, but tell runs at most once per `seconds` since the last telling, and
  // it runs under the lock.
  if (std::chrono::duration<double>(now - watch.last_told).count() < watch.seconds) return;
  watch.last_told = now;
  watch.tell(RaysDone(watch.rays), EstimatedRays(watch.rays));
}

}  // namespace

void StartWatch(StepWatch& watch, LightScene& scene, int query_count) {
  // With no hook nothing is installed, and EndWatch returns early on the same test.
  if (!watch.tell) return;
  watch.rays = StartStepRays(scene.settings, query_count);
  watch.last_told = std::chrono::steady_clock::now();
  scene.progress = {HearRays, &watch};
}

void EndWatch(StepWatch& watch, LightScene& scene, bool finished) {
  if (!watch.tell) return;
  // The hook is detached before the last telling, so no pass reaches the watch afterward; a
  // finished step reports done as its total.
  scene.progress = {nullptr, nullptr};
  if (!finished) return;
  const std::uint64_t done = RaysDone(watch.rays);
  watch.tell(done, done);
}

}  // namespace lumvera
