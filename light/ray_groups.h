// Rays that may fall anywhere (no strata), traced in blocks as beams. The
// rays of a group of blocks are started together, put in order of place and
// dealt out to the group's blocks in that order: each block then covers a
// compact patch and neighbours follow each other, while the rays themselves
// are those of the group, drawn each from a stream of its own, whichever
// thread or process traces which block.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "light/random.h"
#include "light/ray.h"
#include "light/shoot_tally.h"
#include "light/trace_beams.h"

struct LightScene;
struct WalkContext;

// Blocks whose rays are put in order together. Enough rays that neighbours
// in order lie close; few enough that a group's starts take little memory.
constexpr std::uint32_t BLOCKS_PER_GROUP = 64;

// Starts ray `number` of a pass from its stream: false for a ray that misses
// the domain and is not traced.
using StartGroupRay = std::function<bool(RandomStream& stream, std::uint32_t number, Ray& ray)>;

// The rays of one pass in groups; a pass's rays are numbered from 0 and its
// blocks from first_block.
struct GroupPass {
  std::uint32_t rays;
  std::uint64_t first_block;
  StartGroupRay start;
  // The area the rays' origins spread over: it sets how near neighbours must
  // lie to share a beam.
  double area;
};

// The groups started so far, shared by the threads that trace one step's
// blocks; a group is dropped once its blocks are traced.
struct RayGroups {
  std::mutex lock;
  struct Group {
    std::shared_ptr<std::vector<BeamRay>> rays;
    std::uint32_t blocks_left;
  };
  std::map<std::uint64_t, Group> started;  // by the group's first block
};

// Traces block `block` (counted from the pass's first) of the pass: its share
// of its group's rays in order of place, in beams.
void ShootGroupBlock(const LightScene& scene, WalkContext& walk, RayGroups& groups,
                     const GroupPass& pass, std::uint64_t block, const BeforeWalk& announce,
                     ShootTally& tally);
