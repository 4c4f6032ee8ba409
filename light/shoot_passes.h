// Shooting passes of rays one after another, the way a run's rays go: as the
// process's one sequential stream, or in numbered blocks (when the
// specification file asks for threads) whose tallies are merged in order.
#pragma once

#include <cstdint>

#include "light/ray_blocks.h"
#include "light/shoot_tally.h"
#include "light/trace_ray.h"
#include "light/walk_context.h"

// A Pass has `rays` and `first_block`; ShootPasses numbers the blocks, each
// pass's from where the last one's end. shoot(walk, pass, first, count,
// report, tally) traces rays first .. first + count - 1 of a pass; report
// is true for the sequential stream, whose progress it tells itself.
template <typename Pass, typename ShootRays>
ShootTally ShootPasses(const TraceScene& scene, Pass* passes, int pass_count,
                       const ShootRays& shoot) {
  ShootTally tally = {0, 0};
  if (pass_count == 0) return tally;
  if (!RaysInBlocks()) {
    WalkContext& walk = SequentialWalk();
    for (int p = 0; p < pass_count; ++p) shoot(walk, passes[p], 0, passes[p].rays, true, tally);
    FlushWalk(walk, scene);
    return tally;
  }
  std::uint64_t blocks = 0;
  for (int p = 0; p < pass_count; ++p) {
    passes[p].first_block = blocks;
    blocks += BlocksFor(passes[p].rays);
  }
  RunBlocks(
      scene, 0, blocks,
      [&](std::uint64_t block, WalkContext& walk, BlockTally& out) {
        const Pass& pass = passes[PassOfBlock(passes, pass_count, block)];
        std::uint32_t first, count;
        BlockRays(pass, block, &first, &count);
        shoot(walk, pass, first, count, false, out.shot);
      },
      [&, merged = std::uint64_t{0}](const BlockTally& in) mutable {
        AddTally(tally, in.shot);
        NoteBlockMerged(passes, pass_count, merged++);
      });
  return tally;
}
