// Building an eight-wide bounding volume hierarchy over boxes: splits chosen by
// the surface area heuristic, leaves of at most four items, nodes laid out
// depth first so that a node's first child follows it.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/bvh_node.h"

namespace lumvera {

// One item to place: its box, already widened as the tests need it.
struct BvhItem {
  float low[3];
  float high[3];
  std::uint32_t id;
};

struct Bvh {
  std::vector<BvhNode> nodes;  // node 0 is the root; none for no items
  // Leaf k holds the ids of up to four items, NO_RECORD in its unused lanes.
  std::vector<std::uint32_t> leaves;  // PACKET_LANES per leaf
};

// Builds the hierarchy of `items`. The shape depends on the items and their
// order only, never on the machine.
void BuildBvh(const std::vector<BvhItem>& items, Bvh& out);

}  // namespace lumvera
