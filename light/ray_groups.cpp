// A group's rays: started from their own streams, ordered by direction and
// place, and dealt out to the group's blocks.
#include "light/ray_groups.h"

#include <algorithm>
#include <cmath>

#include "geometry/grid.h"
#include "light/light_scene.h"
#include "light/ray_blocks.h"

namespace {

// Spreads the low 21 bits of v to every third bit.
std::uint64_t Spread(std::uint64_t v) {
  v &= 0x1FFFFF;
  v = (v | v << 32) & 0x1F00000000FFFFULL;
  v = (v | v << 16) & 0x1F0000FF0000FFULL;
  v = (v | v << 8) & 0x100F00F00F00F00FULL;
  v = (v | v << 4) & 0x10C30C30C30C30C3ULL;
  v = (v | v << 2) & 0x1249249249249249ULL;
  return v;
}

// The place of a point in the domain as a Z-order (Morton) code, 21 bits per
// axis: points near each other mostly get near codes.
std::uint64_t PlaceInDomain(const Grid& grid, const float point[3]) {
  constexpr double CELLS = 1 << 21;
  std::uint64_t code = 0;
  for (int i = 0; i < 3; ++i) {
    const double size = grid.domain_size[i];
    double at = size > 0 ? (static_cast<double>(point[i]) - grid.position[i]) / size * CELLS : 0.0;
    at = std::clamp(at, 0.0, CELLS - 1);
    code |= Spread(static_cast<std::uint64_t>(at)) << i;
  }
  return code;
}

// How many mean spacings of the rays apart neighbours may lie and still share
// a beam: a wider beam tests more boxes than its rays would alone.
constexpr double SPREAD_SPACINGS = 2;

// What a ray is put in order by: its direction (as the order in which the
// group's directions first came), its place and its number.
struct OrderKey {
  std::uint32_t direction;
  std::uint32_t index;  // into the started rays, in order of number
  std::uint64_t place;
};

// The index of the direction among those seen so far, adding it when new.
// Sources are few, so a look along the list is enough.
std::uint32_t DirectionIndex(std::vector<const float*>& seen, const float dir[3]) {
  for (std::size_t k = 0; k < seen.size(); ++k) {
    if (seen[k][0] == dir[0] && seen[k][1] == dir[1] && seen[k][2] == dir[2])
      return static_cast<std::uint32_t>(k);
  }
  seen.push_back(dir);
  return static_cast<std::uint32_t>(seen.size() - 1);
}

// Starts the rays of group `group` and puts them in order: by direction, then
// place, then number.
std::vector<BeamRay> StartGroup(const LightScene& scene, const GroupPass& pass,
                                std::uint64_t group) {
  const std::uint64_t first = group * BLOCKS_PER_GROUP * RAYS_PER_BLOCK;
  const std::uint64_t end =
      std::min<std::uint64_t>(pass.rays, first + BLOCKS_PER_GROUP * RAYS_PER_BLOCK);
  const RandomStream group_stream = BlockStream(
      scene.seed, {scene.run.step, scene.run.run, pass.first_block + group * BLOCKS_PER_GROUP});
  std::vector<BeamRay> started;
  started.reserve(end - first);
  std::vector<OrderKey> order;
  order.reserve(end - first);
  for (std::uint64_t i = first; i < end; ++i) {
    BeamRay ray;
    ray.number = static_cast<std::uint32_t>(i);
    ray.stream = RayStream(group_stream, i);
    ray.ray = Ray{};
    if (!pass.start(ray.stream, ray.number, ray.ray)) continue;
    order.push_back(
        {0, static_cast<std::uint32_t>(started.size()), PlaceInDomain(scene.grid, ray.ray.pt)});
    started.push_back(ray);
  }
  std::vector<const float*> directions;
  for (OrderKey& key : order)
    key.direction = DirectionIndex(directions, started[key.index].ray.dir);
  std::sort(order.begin(), order.end(), [](const OrderKey& a, const OrderKey& b) {
    if (a.direction != b.direction) return a.direction < b.direction;
    if (a.place != b.place) return a.place < b.place;
    return a.index < b.index;
  });
  std::vector<BeamRay> rays;
  rays.reserve(started.size());
  for (const OrderKey& key : order) rays.push_back(started[key.index]);
  return rays;
}

// The blocks of group `group` of the pass.
std::uint32_t BlocksOfGroup(const GroupPass& pass, std::uint64_t group) {
  const std::uint64_t blocks = BlocksFor(pass.rays);
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(BLOCKS_PER_GROUP, blocks - group * BLOCKS_PER_GROUP));
}

// The group's rays, started by this thread unless another has them already.
std::shared_ptr<std::vector<BeamRay>> TakeGroup(const LightScene& scene, RayGroups& groups,
                                                const GroupPass& pass, std::uint64_t group) {
  const std::uint64_t key = pass.first_block + group * BLOCKS_PER_GROUP;
  {
    std::lock_guard<std::mutex> hold(groups.lock);
    auto found = groups.started.find(key);
    if (found != groups.started.end()) return found->second.rays;
  }
  // Started outside the lock: two threads may both start a group, and get the
  // same rays.
  auto rays = std::make_shared<std::vector<BeamRay>>(StartGroup(scene, pass, group));
  std::lock_guard<std::mutex> hold(groups.lock);
  auto placed = groups.started.emplace(key, RayGroups::Group{rays, BlocksOfGroup(pass, group)});
  return placed.first->second.rays;
}

// Drops the group once each of its blocks has taken its rays.
void ReleaseGroup(RayGroups& groups, const GroupPass& pass, std::uint64_t group) {
  std::lock_guard<std::mutex> hold(groups.lock);
  auto found = groups.started.find(pass.first_block + group * BLOCKS_PER_GROUP);
  if (found != groups.started.end() && --found->second.blocks_left == 0)
    groups.started.erase(found);
}

}  // namespace

void ShootGroupBlock(const LightScene& scene, WalkContext& walk, RayGroups& groups,
                     const GroupPass& pass, std::uint64_t block, const BeforeWalk& announce,
                     ShootTally& tally) {
  const std::uint64_t group = block / BLOCKS_PER_GROUP;
  const std::uint64_t in_group = block - group * BLOCKS_PER_GROUP;
  const std::uint64_t blocks = BlocksOfGroup(pass, group);
  // The blocks of a group take slices of its rays that do not overlap, and
  // each walks its own in place.
  const std::shared_ptr<std::vector<BeamRay>> all = TakeGroup(scene, groups, pass, group);
  const std::uint64_t count = all->size();
  const std::uint64_t first = in_group * count / blocks;
  const std::uint64_t end = (in_group + 1) * count / blocks;
  // Neighbours share a beam within a few times the rays' mean spacing.
  const float spread =
      count > 0
          ? static_cast<float>(SPREAD_SPACINGS * std::sqrt(pass.area / static_cast<double>(count)))
          : 0.0f;
  TraceBeams(scene, walk, all->data() + first, end - first, spread, announce, tally);
  ReleaseGroup(groups, pass, group);
}
