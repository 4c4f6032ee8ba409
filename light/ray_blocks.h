// Rays in fixed blocks. Each block draws from a stream of its own, derived
// from the seed and the block's place in the step, and walks with a context
// of its own; the blocks' tallies are added in block order. So the answers of
// a seed are the same bit for bit whatever the number of threads, and
// several processes (the ranks of Lumvera-mpi) each take a share of the blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "light/exact_tally.h"
#include "light/progress.h"
#include "light/shoot_tally.h"
#include "lumvera/status.h"
#include "model/settings.h"

namespace lumvera {

struct LightScene;
struct WalkContext;

// Rays per block; part of what a seed's answers depend on.
constexpr std::uint32_t RAYS_PER_BLOCK = 1024;

// True when the rays go in blocks: the specification file asked for threads.
inline bool RaysInBlocks(const FieldSettings& settings) { return settings.threads >= 0; }

// The threads that trace blocks: the directive's number, every core for 0.
int BlockThreads(const FieldSettings& settings);

// What a step that was asked to stop fails with.
constexpr const char* STEP_STOPPED = "the light simulation was stopped.";

// Light a block brings back to one query of the rays-from-objects mode, as
// exact tallies, so that blocks add up alike in any order.
struct QueryShare {
  std::uint32_t query;
  TallyUnits value[MAX_SPECTRUM_SAMPLES];
  ShootTally tally;
};

// What a block leaves for the merge, besides its absorbed light and
// interactions.
struct BlockTally {
  ShootTally shot;
  std::vector<QueryShare> queries;
};

// Traces block `block` (counted from 0 within this call) with the walk, whose
// stream is the block's; adds the block's rays to `tally`.
using TraceBlock = std::function<void(std::uint64_t block, WalkContext& walk, BlockTally& tally)>;
// Takes a block's tally, in block order.
using MergeBlock = std::function<void(const BlockTally& tally)>;

// Traces blocks first_block .. first_block + count - 1 of the scene's current
// run on its tracing structure (built), and adds, block after block in order,
// their absorbed light to the primitives, their interactions to the scene's
// `hits` and their tallies to `merge`. Fails with the first failed block's
// text in block order, or when the scene was asked to stop; blocks after it
// are not merged.
Status RunBlocks(LightScene& scene, std::uint64_t first_block, std::uint64_t count,
                 const TraceBlock& trace, const MergeBlock& merge);

// The blocks that `rays` rays fill.
inline std::uint64_t BlocksFor(std::uint64_t rays) {
  return (rays + RAYS_PER_BLOCK - 1) / RAYS_PER_BLOCK;
}

// Passes of rays one after another, each of `rays` rays in blocks numbered
// from `first_block`: the pass a block belongs to (a pass without rays holds
// no block).
template <typename Pass>
int PassOfBlock(const Pass* passes, int pass_count, std::uint64_t block) {
  int p = pass_count - 1;
  while (passes[p].first_block > block) --p;
  return p;
}

// The rays of a block: `first` within its pass, and how many.
template <typename Pass>
void BlockRays(const Pass& pass, std::uint64_t block, std::uint64_t* first, std::uint64_t* count) {
  const std::uint64_t start = (block - pass.first_block) * RAYS_PER_BLOCK;
  const std::uint64_t left = pass.rays - start;
  *first = start;
  *count = left < RAYS_PER_BLOCK ? left : RAYS_PER_BLOCK;
}

// Tells the progress watcher how far the pass of a block has come once the
// block is merged: blocks are merged in order, so every ray of its pass up
// to it is done.
template <typename Pass>
void NoteBlockMerged(const RayProgress& progress, const Pass* passes, int pass_count,
                     std::uint64_t block) {
  const Pass& pass = passes[PassOfBlock(passes, pass_count, block)];
  std::uint64_t first, count;
  BlockRays(pass, block, &first, &count);
  NoteRayProgress(progress, first + count, pass.rays);
}

}  // namespace lumvera
