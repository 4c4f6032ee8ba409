// A walk's own state: sizing, the segment and pass serials, and handing the
// absorbed light over to the primitives.
#include "light/walk_context.h"

#include "geometry/primitive.h"
#include "geometry/trace_grid.h"

void PrepareWalk(WalkContext& walk, std::size_t records, RandomStream* random) {
  walk.random = random;
  if (walk.struck.size() < records) {
    walk.struck.resize(records, 0);
    walk.absorbed.resize(records * MAX_SPECTRUM_SAMPLES, 0.0f);
    walk.is_touched.resize(records, 0);
  }
}

void NextSegment(WalkContext& walk) {
  if (++walk.segment == 0) {
    for (std::uint32_t& mark : walk.struck) mark = 0;
    walk.segment = 1;
  }
}

void FlushWalk(WalkContext& walk, const TraceGrid& scene) {
  for (std::uint32_t record : walk.touched) {
    float* light = &walk.absorbed[static_cast<std::size_t>(record) * MAX_SPECTRUM_SAMPLES];
    Primitive* prim = scene.primitives[record];
    for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s) {
      prim->intensity[s] += light[s];
      light[s] = 0.0f;
    }
    walk.is_touched[record] = 0;
  }
  walk.touched.clear();
  hits += walk.hits;
  walk.hits = 0;
}
