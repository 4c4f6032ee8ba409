// A step's progress told to whoever asked for it: the rays traced and an
// estimate of all the step will trace, at most once every so many seconds
// while the shooting threads tell their passes, and once more as the step
// ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

#include "light/step_rays.h"

namespace lumvera {

struct LightScene;

// Told the rays done and about how many the step traces in all.
using StepProgressHook = std::function<void(std::uint64_t done, std::uint64_t total)>;

struct StepWatch {
  StepProgressHook tell;  // none: nobody watches
  double seconds;         // between two tellings; 0 tells every count the passes give
  std::mutex mutex;       // the passes tell from several threads
  StepRays rays;
  std::chrono::steady_clock::time_point last_told;
};

// Starts watching the scene's next step, which has query_count queries: the
// scene's shooting passes tell the watch. Nothing when nobody watches.
void StartWatch(StepWatch& watch, LightScene& scene, int query_count);

// Stops watching; a step that finished tells its last count, its rays done
// of as many in all.
void EndWatch(StepWatch& watch, LightScene& scene, bool finished);

}  // namespace lumvera
