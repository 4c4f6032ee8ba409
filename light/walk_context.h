// What a ray walk writes while it runs, kept apart from the scene it reads:
// the marks of the records already tested, the random stream it draws from,
// its count of interactions and the light absorbed per record. Walks with
// contexts of their own can run on several threads at once over one scene.
#pragma once

#include <cstdint>
#include <vector>

#include "light/random.h"
#include "model/settings.h"

struct TraceGrid;

struct WalkContext {
  RandomStream* random;    // the stream every draw of the walk comes from
  std::int32_t hits;       // ray-surface interactions
  std::uint32_t segment;  // serial of the current segment; never 0
  // Per record, the last segment that struck it. Only a periodic canopy's
  // walk needs it: after a wrap the shifted origin could strike that
  // primitive's image, which the segment must not take.
  std::vector<std::uint32_t> struck;
  // MAX_SPECTRUM_SAMPLES floats per record; `touched` lists, in the order
  // they were first booked, the records whose entries may be nonzero.
  std::vector<float> absorbed;
  std::vector<std::uint32_t> touched;
  std::vector<std::uint8_t> is_touched;
};

// Sizes the context for a scene of `records` records and sets its stream.
// Marks left from earlier walks never match a later segment, so they stay.
void PrepareWalk(WalkContext& walk, std::size_t records, RandomStream* random);

// Starts a new segment; clears the marks when the serial wraps around, so
// that a mark never matches a segment it was not made in.
void NextSegment(WalkContext& walk);

// The light absorbed by a record, per spectrum sample, to add to.
inline float* AbsorbedBy(WalkContext& walk, std::uint32_t record) {
  if (!walk.is_touched[record]) {
    walk.is_touched[record] = 1;
    walk.touched.push_back(record);
  }
  return &walk.absorbed[static_cast<std::size_t>(record) * MAX_SPECTRUM_SAMPLES];
}

// Adds the absorbed light to the scene's primitives and the interactions to
// the step's `hits`, and empties both in the context.
void FlushWalk(WalkContext& walk, const TraceGrid& scene);
