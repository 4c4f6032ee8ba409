// How far the rays of a shooting pass have come, for whoever asked to hear it. The
// shooting loops tell every ray; a watcher hears of every RAY_PROGRESS_INTERVAL-th
// ray and of a pass's last one. Without a watcher a ray costs one test.
#pragma once

#include <cstdint>

// Told the rays traced so far and the rays of the pass in all. May be called from
// any thread that shoots rays.
using RayProgressHook = void (*)(std::uint64_t rays_done, std::uint64_t rays_total);

constexpr std::uint64_t RAY_PROGRESS_INTERVAL = 4096;

// The watcher of the process, null while nobody watches. Set once at start-up.
extern RayProgressHook ray_progress_hook;

// Called by a shooting loop with the rays of its pass traced so far (counting the
// current one) and the pass's rays in all.
inline void NoteRayProgress(std::uint64_t rays_done, std::uint64_t rays_total) {
  if (ray_progress_hook == nullptr) return;
  if (rays_done % RAY_PROGRESS_INTERVAL == 0 || rays_done == rays_total)
    ray_progress_hook(rays_done, rays_total);
}
