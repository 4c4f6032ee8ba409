// Shooting passes of rays one after another, the way a run's rays go: as the
// scene's one sequential stream, or in numbered blocks (when the
// specification file asks for threads) whose tallies are merged in order.
#pragma once

#include <cstdint>
#include <utility>

#include "light/light_scene.h"
#include "light/light_tallies.h"
#include "light/ray_blocks.h"
#include "light/shoot_tally.h"
#include "light/trace_ray.h"
#include "light/walk_context.h"

namespace lumvera {

// Rays between looks at whether the caller asked the step to stop.
constexpr std::uint32_t RAYS_BETWEEN_STOP_CHECKS = 1024;

// Whether a shooting loop should end before ray i: its walk failed, or the
// caller asked the step to stop.
inline bool WalkShouldEnd(const LightScene& scene, const WalkContext& walk, std::uint64_t i) {
  return walk.failure != nullptr || (i % RAYS_BETWEEN_STOP_CHECKS == 0 && StopAsked(scene));
}

// The failure of the scene's sequential walk once it has been flushed, or
// STEP_STOPPED when the caller asked the step to stop.
inline Status SequentialEnd(LightScene& scene) {
  if (scene.sequential_walk.failure != nullptr)
    return Failure(StatusCode::INTERNAL, std::exchange(scene.sequential_walk.failure, nullptr));
  if (StopAsked(scene)) return Failure(StatusCode::STOPPED, STEP_STOPPED);
  return {};
}

// ShootPasses while the scene's tallies count.
template <typename Pass, typename ShootRays>
Status ShootCountedPasses(LightScene& scene, Pass* passes, int pass_count, const ShootRays& shoot,
                          ShootTally& tally) {
  if (!RaysInBlocks(scene.settings)) {
    WalkContext& walk = SequentialWalk(scene);
    for (int p = 0; p < pass_count && !WalkShouldEnd(scene, walk, 0); ++p)
      shoot(walk, passes[p], 0, passes[p].rays, true, tally);
    FlushWalk(walk, scene.trace, scene.hits);
    return SequentialEnd(scene);
  }
  std::uint64_t blocks = 0;
  for (int p = 0; p < pass_count; ++p) {
    passes[p].first_block = blocks;
    blocks += BlocksFor(passes[p].rays);
  }
  return RunBlocks(
      scene, 0, blocks,
      [&](std::uint64_t block, WalkContext& walk, BlockTally& out) {
        const Pass& pass = passes[PassOfBlock(passes, pass_count, block)];
        std::uint64_t first, count;
        BlockRays(pass, block, &first, &count);
        shoot(walk, pass, first, count, false, out.shot);
      },
      [&, merged = std::uint64_t{0}](const BlockTally& in) mutable {
        AddTally(tally, in.shot);
        NoteBlockMerged(scene.progress, passes, pass_count, merged++);
      });
}

// A Pass has `rays` and `first_block`; ShootPasses numbers the blocks, each
// pass's from where the last one's end. shoot(walk, pass, first, count,
// report, tally) traces rays first .. first + count - 1 of a pass; report
// is true for the sequential stream, whose progress it tells itself. The
// scene's tracing structure must be built.
// The light of the passes is counted in the scene's tallies, of which the
// primitives' sums are made once the rays are in.
template <typename Pass, typename ShootRays>
Status ShootPasses(LightScene& scene, Pass* passes, int pass_count, const ShootRays& shoot,
                   ShootTally& tally) {
  tally = {0, 0};
  if (pass_count == 0) return {};
  StartTallies(scene);
  const Status status = ShootCountedPasses(scene, passes, pass_count, shoot, tally);
  FinishTallies(scene);
  return status;
}

}  // namespace lumvera
