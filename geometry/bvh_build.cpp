// The hierarchy's build: binned surface-area splits from the top down, eight
// children a node, and a split that halves the items once a branch runs deep,
// so that no ray's traversal outgrows its stack.
#include "geometry/bvh_build.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int BINS = 16;
// A run of this many items or fewer becomes a leaf.
constexpr std::uint32_t LEAF_ITEMS = BVH_LEAF_PACKETS * PACKET_LANES;
// Below this many levels, splits halve the items instead of following the
// heuristic: the hierarchy then stays within BVH_MAX_LEVELS.
constexpr int HEURISTIC_LEVELS = BVH_MAX_LEVELS - 33;

struct Box {
  float low[3];
  float high[3];

  static Box Empty() {
    const float inf = std::numeric_limits<float>::infinity();
    return Box{{inf, inf, inf}, {-inf, -inf, -inf}};
  }
  void Grow(const float other_low[3], const float other_high[3]) {
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], other_low[i]);
      high[i] = std::max(high[i], other_high[i]);
    }
  }
  double HalfArea() const {
    if (!(low[0] <= high[0])) return 0;
    const double x = static_cast<double>(high[0]) - low[0];
    const double y = static_cast<double>(high[1]) - low[1];
    const double z = static_cast<double>(high[2]) - low[2];
    return x * y + y * z + z * x;
  }
};

struct Span {
  std::uint32_t begin;
  std::uint32_t end;
  Box box;
  std::uint32_t Count() const { return end - begin; }
};

// The centre of an item's box on an axis, without overflow for any finite box.
float Centre(const BvhItem& item, int axis) {
  return 0.5f * item.low[axis] + 0.5f * item.high[axis];
}

// A leaf is one packet of four lanes: that is what a leaf costs to test.
double Packets(std::uint32_t count) { return (count + PACKET_LANES - 1) / PACKET_LANES; }

class Builder {
 public:
  Builder(std::vector<BvhItem>& items, Bvh& out) : items_(items), out_(out) {}

  std::int32_t Node(std::uint32_t begin, std::uint32_t end, int level) {
    const std::int32_t index = static_cast<std::int32_t>(out_.nodes.size());
    out_.nodes.emplace_back();
    Span children[BVH_WIDTH];
    int count = 1;
    children[0] = {begin, end, BoxOf(begin, end)};
    // Open the child with the largest surface until there are eight; what
    // is left of four items or fewer is a leaf, of eight or fewer a leaf of
    // two packets.
    while (count < BVH_WIDTH) {
      int widest = -1;
      for (int c = 0; c < count; ++c) {
        if (children[c].Count() <= static_cast<std::uint32_t>(PACKET_LANES)) continue;
        if (widest < 0 || children[c].box.HalfArea() > children[widest].box.HalfArea()) widest = c;
      }
      if (widest < 0) break;
      Span& opened = children[widest];
      Span upper;
      Split(opened, level, upper);
      children[count++] = upper;
    }
    std::int32_t child[BVH_WIDTH];
    for (int c = 0; c < BVH_WIDTH; ++c) {
      if (c >= count) {
        child[c] = BVH_NO_CHILD;
      } else if (children[c].Count() <= LEAF_ITEMS) {
        child[c] = Leaf(children[c]);
      } else {
        child[c] = Node(children[c].begin, children[c].end, level + 1);
      }
    }
    // The nodes may have moved while the children were built.
    BvhNode& node = out_.nodes[static_cast<std::size_t>(index)];
    const Box empty = Box::Empty();
    for (int c = 0; c < BVH_WIDTH; ++c) {
      const Box& box = c < count ? children[c].box : empty;
      for (int i = 0; i < 3; ++i) {
        SetChildBound(node, i, c, box.low[i]);
        SetChildBound(node, i + 3, c, box.high[i]);
      }
      node.child[c] = child[c];
    }
    return index;
  }

 private:
  Box BoxOf(std::uint32_t begin, std::uint32_t end) const {
    Box box = Box::Empty();
    for (std::uint32_t k = begin; k < end; ++k) box.Grow(items_[k].low, items_[k].high);
    return box;
  }

  std::int32_t Leaf(const Span& span) {
    const auto first = static_cast<std::uint32_t>(out_.leaves.size() / PACKET_LANES);
    const auto packets = static_cast<std::uint32_t>(Packets(span.Count()));
    for (std::uint32_t lane = 0; lane < packets * PACKET_LANES; ++lane)
      out_.leaves.push_back(lane < span.Count() ? items_[span.begin + lane].id : NO_RECORD);
    return BvhLeaf(first, static_cast<int>(packets));
  }

  // Splits a span of more than one item into two non-empty runs: `span`
  // keeps the first, `upper` receives the second.
  void Split(Span& span, int level, Span& upper) {
    float low[3], high[3];
    CentreBounds(span.begin, span.end, low, high);
    if (level < HEURISTIC_LEVELS) {
      Binned best = {0, 0, Box::Empty(), Box::Empty()};
      if (BestBinnedSplit(span, low, high, best)) {
        const int axis = best.axis;
        const float scale = BinScale(low[axis], high[axis]);
        const auto middle = std::partition(
            items_.begin() + span.begin, items_.begin() + span.end, [&](const BvhItem& item) {
              return BinOf(Centre(item, axis), low[axis], scale) < best.bin;
            });
        const auto at = static_cast<std::uint32_t>(middle - items_.begin());
        if (at > span.begin && at < span.end) {
          upper = {at, span.end, best.upper};
          span = {span.begin, at, best.lower};
          return;
        }
      }
    }
    const std::uint32_t at = Halve(span.begin, span.end, low, high);
    upper = {at, span.end, BoxOf(at, span.end)};
    span = {span.begin, at, BoxOf(span.begin, at)};
  }

  void CentreBounds(std::uint32_t begin, std::uint32_t end, float low[3], float high[3]) const {
    for (int i = 0; i < 3; ++i) {
      low[i] = std::numeric_limits<float>::infinity();
      high[i] = -std::numeric_limits<float>::infinity();
    }
    for (std::uint32_t k = begin; k < end; ++k)
      for (int i = 0; i < 3; ++i) {
        low[i] = std::min(low[i], Centre(items_[k], i));
        high[i] = std::max(high[i], Centre(items_[k], i));
      }
  }

  // A spread too narrow for single precision gives an infinite scale; its
  // bins are then clamped, and a NaN falls in the first.
  static float BinScale(float low, float high) { return BINS * (1 - 1e-6f) / (high - low); }
  static int BinOf(float centre, float low, float scale) {
    const float bin = std::max(0.0f, (centre - low) * scale);
    return static_cast<int>(std::min(bin, BINS - 1.0f));
  }

  // The cheapest split found: its axis, the first bin of the second run and
  // the boxes of the two runs.
  struct Binned {
    int axis;
    int bin;
    Box lower;
    Box upper;
  };

  // Bins the items' centres on every axis in one pass and weighs each bin
  // boundary by the surface area heuristic.
  bool BestBinnedSplit(const Span& span, const float low[3], const float high[3],
                       Binned& best) const {
    float scale[3];
    Box boxes[3][BINS];
    std::uint32_t counts[3][BINS] = {};
    for (int axis = 0; axis < 3; ++axis) {
      scale[axis] = high[axis] > low[axis] ? BinScale(low[axis], high[axis]) : 0.0f;
      for (Box& box : boxes[axis]) box = Box::Empty();
    }
    for (std::uint32_t k = span.begin; k < span.end; ++k) {
      const BvhItem& item = items_[k];
      for (int axis = 0; axis < 3; ++axis) {
        const int bin = BinOf(Centre(item, axis), low[axis], scale[axis]);
        boxes[axis][bin].Grow(item.low, item.high);
        ++counts[axis][bin];
      }
    }
    double cheapest = std::numeric_limits<double>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
      if (!(high[axis] > low[axis])) continue;
      // The boxes and costs of the runs below each bin boundary.
      Box below[BINS];
      double below_cost[BINS];
      Box box = Box::Empty();
      std::uint32_t count = 0;
      for (int b = 0; b < BINS - 1; ++b) {
        box.Grow(boxes[axis][b].low, boxes[axis][b].high);
        count += counts[axis][b];
        below[b + 1] = box;
        below_cost[b + 1] =
            count == 0 ? std::numeric_limits<double>::infinity() : box.HalfArea() * Packets(count);
      }
      box = Box::Empty();
      count = 0;
      for (int b = BINS - 1; b > 0; --b) {
        box.Grow(boxes[axis][b].low, boxes[axis][b].high);
        count += counts[axis][b];
        if (count == 0 || count == span.Count()) continue;
        const double cost = below_cost[b] + box.HalfArea() * Packets(count);
        if (cost < cheapest) {
          cheapest = cost;
          best = {axis, b, below[b], box};
        }
      }
    }
    return cheapest < std::numeric_limits<double>::infinity();
  }

  // The lower half by centre along the widest axis, ties by id.
  std::uint32_t Halve(std::uint32_t begin, std::uint32_t end, const float low[3],
                      const float high[3]) {
    int axis = 0;
    for (int i = 1; i < 3; ++i)
      if (high[i] - low[i] > high[axis] - low[axis]) axis = i;
    const std::uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(items_.begin() + begin, items_.begin() + middle, items_.begin() + end,
                     [axis](const BvhItem& a, const BvhItem& b) {
                       const float ca = Centre(a, axis);
                       const float cb = Centre(b, axis);
                       return ca < cb || (ca == cb && a.id < b.id);
                     });
    return middle;
  }

  std::vector<BvhItem>& items_;
  Bvh& out_;
};

}  // namespace

void BuildBvh(std::vector<BvhItem>& items, Bvh& out) {
  out.nodes.clear();
  out.leaves.clear();
  if (items.empty()) return;
  out.nodes.reserve(items.size() / 2 + 1);
  out.leaves.reserve(items.size() * 2 + PACKET_LANES);
  Builder(items, out).Node(0, static_cast<std::uint32_t>(items.size()), 0);
}
