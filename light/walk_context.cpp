// A walk's own state: sizing, the segment and pass serials, and handing the
// absorbed light over to the primitives.
#include "light/walk_context.h"

#include "geometry/primitive.h"
#include "geometry/trace_grid.h"

void PrepareWalk(WalkContext& walk, const TraceGrid& scene, RandomStream* random) {
  walk.random = random;
  if (walk.tested.size() < scene.planes.size()) walk.tested.resize(scene.planes.size(), 0);
  if (walk.deposits.capacity() < DEPOSITS_HELD) walk.deposits.reserve(DEPOSITS_HELD);
}

void NextSegment(WalkContext& walk) {
  ++walk.segment;
  NextPass(walk);
}

void NextPass(WalkContext& walk) {
  if (++walk.pass == 0) {
    for (std::uint32_t& mark : walk.tested) mark = 0;
    walk.pass = 1;
  }
}

void AddDeposits(const std::vector<Deposit>& deposits, const TraceGrid& scene) {
  for (const Deposit& d : deposits) scene.primitives[d.record]->intensity[d.sample] += d.amount;
}

void FlushWalk(WalkContext& walk, const TraceGrid& scene) {
  AddDeposits(walk.deposits, scene);
  walk.deposits.clear();
  hits += walk.hits;
  walk.hits = 0;
}
