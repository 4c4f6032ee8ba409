// How far the rays of a shooting pass have come, for whoever asked to hear it. The
// shooting loops tell every ray; a watcher hears of every RAY_PROGRESS_INTERVAL-th
// ray and of a pass's last one. Without a watcher a ray costs one test.
#pragma once

#include <cstdint>

namespace lumvera {

// Told the rays traced so far and the rays of the pass in all, with the
// watcher's own context. May be called from any thread that shoots rays.
using RayProgressHook = void (*)(void* context, std::uint64_t rays_done, std::uint64_t rays_total);

constexpr std::uint64_t RAY_PROGRESS_INTERVAL = 4096;

// A scene's watcher; hook is null while nobody watches.
struct RayProgress {
  RayProgressHook hook;
  void* context;
};

// Called by a shooting loop with the rays of its pass traced so far (counting the
// current one) and the pass's rays in all.
inline void NoteRayProgress(const RayProgress& progress, std::uint64_t rays_done,
                            std::uint64_t rays_total) {
  if (progress.hook == nullptr) return;
  if (rays_done % RAY_PROGRESS_INTERVAL == 0 || rays_done == rays_total)
    progress.hook(progress.context, rays_done, rays_total);
}

}  // namespace lumvera
