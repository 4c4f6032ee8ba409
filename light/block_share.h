// A step's blocks shared among several processes (ranks): each traces the
// blocks it owns, and the first rank merges every block's result in block
// order, as one process merges its threads' blocks. How the results travel
// is the sharer's business; the light model only calls it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "light/ray_blocks.h"
#include "light/walk_context.h"
#include "lumvera/status.h"

namespace lumvera {

struct LightScene;

// What a block hands to the merge: its tally, the light it absorbed, in
// order, and its interactions; or the failure that ended its walk.
struct BlockResult {
  BlockTally tally;
  std::vector<Deposit> deposits;
  std::int64_t hits;
  const char* failure;
};

struct BlockShare {
  int rank;   // this process's place, 0 for the one that merges
  int ranks;  // processes that share the blocks
  // Rank 0: hands the step's scene to the other ranks before its light is
  // simulated, so that they follow the same runs and blocks.
  std::function<Status(const LightScene& scene)> share_step;
  // Rank 0: the next result of rank `from`, whose blocks come in order.
  std::function<Status(int from, BlockResult& result)> receive;
  // The other ranks: hands a traced block's result to rank 0.
  std::function<Status(const BlockResult& result)> send;
  // The other ranks: waits until every result sent has left.
  std::function<Status()> flush;
};

// The rank that traces a block: the blocks are dealt out in turn, so that
// each rank gets as many rays of every pass as the others.
inline int BlockOwner(const BlockShare& share, std::uint64_t block) {
  return static_cast<int>(block % static_cast<std::uint64_t>(share.ranks));
}

}  // namespace lumvera
