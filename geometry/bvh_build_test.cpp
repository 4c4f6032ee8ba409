// Tests of the hierarchy's build: every item in exactly one leaf, every box
// inside its parent's, the leaves within their packets, and the depth bounded
// for scenes the heuristic cannot split.
#include "geometry/bvh_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace lumvera {

namespace {

// Builds a cube with its lowest corner at (x, y, z) and edge `size`. For example, Item(2, 0, 0, 1,
// 1) spans 2..3 on x and 0..1 on y and z, with id 1.
BvhItem Item(float x, float y, float z, float size, std::uint32_t id) {
  return BvhItem{{x, y, z}, {x + size, y + size, z + size}, id};
}

// Collects what one recursive Walk sees over the whole hierarchy. leaf_count is indexed by id, so
// it must be sized to the item count before the walk.
struct Walked {
  std::vector<int> leaf_count;  // per id: in how many leaves it stands
  // The root counts as level 1, so deepest is the number of levels on the longest branch, which is
  // the quantity BVH_MAX_LEVELS bounds.
  int deepest = 0;
  int nodes_reached = 0;
};

// Walks the hierarchy from `node`, checking that every child's box holds the
// boxes of everything beneath it.
void Walk(const Bvh& bvh, const std::vector<BvhItem>& by_id, std::int32_t node, int level,
          Walked& walked) {
  ++walked.nodes_reached;
  walked.deepest = std::max(walked.deepest, level);
  const BvhNode& n = bvh.nodes[static_cast<std::size_t>(node)];
  // Turns true at the first empty slot. Any used slot after it fails the check, so children must
  // fill slots 0..k without a gap.
  bool ended = false;
  for (int c = 0; c < BVH_WIDTH; ++c) {
    const std::int32_t child = n.child[c];
    if (child == BVH_NO_CHILD) {
      ended = true;
      continue;
    }
    EXPECT_FALSE(ended) << "children are filled in order";
    // Face i is the lowest coordinate on axis i and face i + 3 the highest, so low and high are
    // child c's box.
    float low[3], high[3];
    for (int i = 0; i < 3; ++i) {
      low[i] = ChildBound(n, i, c);
      high[i] = ChildBound(n, i + 3, c);
    }
    // Compares an item found in a leaf with the box of that leaf's own slot in the parent node.
    auto inside = [&](std::uint32_t id) {
      for (int i = 0; i < 3; ++i) {
        EXPECT_LE(low[i], by_id[id].low[i]);
        EXPECT_GE(high[i], by_id[id].high[i]);
      }
    };
    if (!IsBvhLeaf(child)) {
      Walk(bvh, by_id, child, level + 1, walked);
      continue;
    }
    // The child index is decoded back into its parts. For example, BvhLeaf(5, 2) = ~(5*4 + 1) =
    // ~21; then ~child & 3 is 1, giving 2 packets, and 21 >> 2 gives first packet 5.
    const int packets = BvhPackets(child);
    ASSERT_GE(packets, 1);
    ASSERT_LE(packets, BVH_LEAF_PACKETS);
    // This is a lane index, not a packet index: packet 5 starts at lane 20. The next assert keeps
    // the lane loop inside the leaves array.
    const std::size_t first = static_cast<std::size_t>(BvhFirstPacket(child)) * PACKET_LANES;
    ASSERT_LE(first + static_cast<std::size_t>(packets) * PACKET_LANES, bvh.leaves.size());
    int used = 0;
    for (int lane = 0; lane < packets * PACKET_LANES; ++lane) {
      const std::uint32_t id = bvh.leaves[first + static_cast<std::size_t>(lane)];
      // NO_RECORD lanes pad the leaf's last packet; they are skipped and not counted as used.
      if (id == NO_RECORD) continue;
      ++used;
      ++walked.leaf_count[id];
      inside(id);
    }
    // A leaf of two packets needs them both.
    EXPECT_GT(used, (packets - 1) * PACKET_LANES);
  }
}

// by_id is filled before the build, so each item's box stays under its id whatever BuildBvh does
// with the vector it gets. The ids must be 0..count-1.
void ExpectWellFormed(std::vector<BvhItem> items) {
  const std::size_t count = items.size();
  std::vector<BvhItem> by_id(count);
  for (const BvhItem& item : items) by_id[item.id] = item;
  Bvh bvh;
  BuildBvh(items, bvh);
  ASSERT_FALSE(bvh.nodes.empty());
  Walked walked;
  walked.leaf_count.assign(count, 0);
  Walk(bvh, by_id, 0, 1, walked);
  // 0 means the item was lost, 2 or more means it is duplicated.
  for (std::size_t id = 0; id < count; ++id) EXPECT_EQ(walked.leaf_count[id], 1) << "item " << id;
  EXPECT_LE(walked.deepest, BVH_MAX_LEVELS);
  // Equal counts mean every stored node is reachable from the root, since Walk counts one visit
  // per reference.
  EXPECT_EQ(walked.nodes_reached, static_cast<int>(bvh.nodes.size())) << "no node is left unused";
}

TEST(BvhBuild, EveryItemInOneLeafInsideEveryBoxAbove) {
  struct Case {
    const char* name;
    std::vector<BvhItem> items;
  };
  // A fixed seed gives the same scenes on every run.
  std::mt19937 random(3);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<BvhItem> scattered, same_place, one_large, on_a_line;
  for (std::uint32_t id = 0; id < 5000; ++id) {
    scattered.push_back(Item(unit(random), unit(random), unit(random), 0.01f, id));
    // Nothing to split by: every centre the same.
    same_place.push_back(Item(0.5f, 0.5f, 0.5f, 0.01f, id));
    // Centres are 0.001 apart on x and boxes are 0.002 wide, so each box overlaps its neighbours.
    on_a_line.push_back(Item(id * 1e-3f, 0, 0, 0.002f, id));
  }
  for (std::uint32_t id = 0; id < 300; ++id)
    one_large.push_back(
        Item(unit(random), unit(random), unit(random), id == 7 ? 50.0f : 0.01f, id));
  const Case cases[] = {
      {"one item", {Item(0, 0, 0, 1, 0)}},
      {"a leaf's worth", {Item(0, 0, 0, 1, 0), Item(2, 0, 0, 1, 1), Item(4, 0, 0, 1, 2)}},
      {"scattered", scattered},
      {"all at one place", same_place},
      {"one large among small", one_large},
      {"on a line", on_a_line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectWellFormed(c.items);
  }
}

// The three nodes placed beforehand show that an empty build clears an old hierarchy rather than
// leaving it.
TEST(BvhBuild, NoItemsNoNodes) {
  std::vector<BvhItem> none;
  Bvh bvh;
  bvh.nodes.resize(3);
  BuildBvh(none, bvh);
  EXPECT_TRUE(bvh.nodes.empty());
  EXPECT_TRUE(bvh.leaves.empty());
}

TEST(BvhBuild, SameItemsSameHierarchy) {
  std::mt19937 random(9);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<BvhItem> items;
  for (std::uint32_t id = 0; id < 2000; ++id)
    items.push_back(Item(unit(random), unit(random), unit(random), 0.02f, id));
  // A copy, so both builds start from equal input even if BuildBvh changes the vector it receives.
  std::vector<BvhItem> again = items;
  Bvh first, second;
  BuildBvh(items, first);
  BuildBvh(again, second);
  // Only leaves and child indices are compared here, not the boxes.
  EXPECT_EQ(first.leaves, second.leaves);
  ASSERT_EQ(first.nodes.size(), second.nodes.size());
  for (std::size_t n = 0; n < first.nodes.size(); ++n)
    for (int c = 0; c < BVH_WIDTH; ++c)
      EXPECT_EQ(first.nodes[n].child[c], second.nodes[n].child[c]);
}

}  // namespace

}  // namespace lumvera
