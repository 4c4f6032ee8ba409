// The hierarchy's build: binned surface-area splits from the top down, eight
// children a node, and a split that halves the items once a branch runs deep,
// so that no ray's traversal outgrows its stack. Boxes and centres are held in
// four lanes (x, y, z and one unused), so that one operation serves all axes.
#include "geometry/bvh_build.h"

#include <algorithm>
#include <limits>

namespace lumvera {

namespace {

constexpr int BINS = 16;
// A run of this many items or fewer becomes a leaf.
constexpr std::uint32_t LEAF_ITEMS = BVH_LEAF_PACKETS * PACKET_LANES;
// Below this many levels, splits halve the items instead of following the
// heuristic: the hierarchy then stays within BVH_MAX_LEVELS.
constexpr int HEURISTIC_LEVELS = BVH_MAX_LEVELS - 33;

constexpr float INF = std::numeric_limits<float>::infinity();

using bvh_detail::Max;
using bvh_detail::Min;

struct Box {
  Float4 low;
  Float4 high;

  static Box Empty() { return Box{Float4{INF, INF, INF, INF}, Float4{-INF, -INF, -INF, -INF}}; }
  void Grow(const Box& other) {
    low = Min(low, other.low);
    high = Max(high, other.high);
  }
  double HalfArea() const {
    if (!(low[0] <= high[0])) return 0;
    const double x = static_cast<double>(high[0]) - low[0];
    const double y = static_cast<double>(high[1]) - low[1];
    const double z = static_cast<double>(high[2]) - low[2];
    return x * y + y * z + z * x;
  }
};

// An item as the build moves it about: its box, and its id beside it.
struct Entry {
  Box box;
  std::uint32_t id;
};

// The entries of the build under way, one set per thread: scenes on several
// threads build their structures at once.
thread_local std::vector<Entry> entries;

struct Span {
  std::uint32_t begin;
  std::uint32_t end;
  Box box;
  std::uint32_t Count() const { return end - begin; }
};

// The centre of an entry's box, without overflow for any finite box.
Float4 Centre(const Entry& entry) {
  const Float4 half = {0.5f, 0.5f, 0.5f, 0.5f};
  return half * entry.box.low + half * entry.box.high;
}

// A leaf is one packet of four lanes: that is what a leaf costs to test.
double Packets(std::uint32_t count) { return (count + PACKET_LANES - 1) / PACKET_LANES; }

// Maps centres to bins on every axis. A spread too narrow for single
// precision gives an infinite scale: its bins are clamped, and a NaN falls in
// the first.
struct Binning {
  Float4 low;
  Float4 scale;

  Binning(const Box& centres) {
    low = centres.low;
    for (int i = 0; i < 4; ++i) {
      const float spread = centres.high[i] - centres.low[i];
      scale[i] = i < 3 && spread > 0 ? BINS * (1 - 1e-6f) / spread : 0.0f;
    }
  }
  Int4 Of(const Entry& entry) const {
    const Float4 zero = {0, 0, 0, 0};
    const Float4 last = {BINS - 1, BINS - 1, BINS - 1, BINS - 1};
    // Max takes its second operand when the first is a NaN.
    const Float4 bin = Min(Max((Centre(entry) - low) * scale, zero), last);
    return __builtin_convertvector(bin, Int4);
  }
};

class Builder {
 public:
  explicit Builder(Bvh& out) : out_(out) {}

  std::int32_t Node(std::uint32_t begin, std::uint32_t end, int level) {
    const std::int32_t index = static_cast<std::int32_t>(out_.nodes.size());
    out_.nodes.emplace_back();
    Span children[BVH_WIDTH];
    int count = 1;
    children[0] = {begin, end, BoxOf(begin, end)};
    // Open the child with the largest surface until there are eight; what
    // is left of four items or fewer is a leaf, of LEAF_ITEMS or fewer a leaf
    // of several packets.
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
  static Box BoxOf(std::uint32_t begin, std::uint32_t end) {
    Box box = Box::Empty();
    for (std::uint32_t k = begin; k < end; ++k) box.Grow(entries[k].box);
    return box;
  }

  static Box CentresOf(std::uint32_t begin, std::uint32_t end) {
    Box centres = Box::Empty();
    for (std::uint32_t k = begin; k < end; ++k) {
      const Float4 centre = Centre(entries[k]);
      centres.Grow(Box{centre, centre});
    }
    return centres;
  }

  std::int32_t Leaf(const Span& span) {
    const auto first = static_cast<std::uint32_t>(out_.leaves.size() / PACKET_LANES);
    const auto packets = static_cast<std::uint32_t>(Packets(span.Count()));
    for (std::uint32_t lane = 0; lane < packets * PACKET_LANES; ++lane)
      out_.leaves.push_back(lane < span.Count() ? entries[span.begin + lane].id : NO_RECORD);
    return BvhLeaf(first, static_cast<int>(packets));
  }

  // Splits a span of more than one item into two non-empty runs: `span`
  // keeps the first, `upper` receives the second.
  void Split(Span& span, int level, Span& upper) {
    const Box centres = CentresOf(span.begin, span.end);
    if (level < HEURISTIC_LEVELS) {
      const Binning binning(centres);
      Binned best = {0, 0, Box::Empty(), Box::Empty()};
      if (BestBinnedSplit(span, binning, best)) {
        const auto middle = std::partition(
            entries.begin() + span.begin, entries.begin() + span.end,
            [&](const Entry& entry) { return binning.Of(entry)[best.axis] < best.bin; });
        const auto at = static_cast<std::uint32_t>(middle - entries.begin());
        if (at > span.begin && at < span.end) {
          upper = {at, span.end, best.upper};
          span = {span.begin, at, best.lower};
          return;
        }
      }
    }
    const std::uint32_t at = Halve(span.begin, span.end, centres);
    upper = {at, span.end, BoxOf(at, span.end)};
    span = {span.begin, at, BoxOf(span.begin, at)};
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
  static bool BestBinnedSplit(const Span& span, const Binning& binning, Binned& best) {
    Box boxes[3][BINS];
    std::uint32_t counts[3][BINS] = {};
    for (auto& axis : boxes)
      for (Box& box : axis) box = Box::Empty();
    for (std::uint32_t k = span.begin; k < span.end; ++k) {
      const Entry& entry = entries[k];
      const Int4 bin = binning.Of(entry);
      for (int axis = 0; axis < 3; ++axis) {
        boxes[axis][bin[axis]].Grow(entry.box);
        ++counts[axis][bin[axis]];
      }
    }
    double cheapest = std::numeric_limits<double>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
      if (!(binning.scale[axis] > 0)) continue;
      // The boxes and costs of the runs below each bin boundary.
      Box below[BINS];
      double below_cost[BINS];
      Box box = Box::Empty();
      std::uint32_t count = 0;
      for (int b = 0; b < BINS - 1; ++b) {
        box.Grow(boxes[axis][b]);
        count += counts[axis][b];
        below[b + 1] = box;
        below_cost[b + 1] =
            count == 0 ? std::numeric_limits<double>::infinity() : box.HalfArea() * Packets(count);
      }
      box = Box::Empty();
      count = 0;
      for (int b = BINS - 1; b > 0; --b) {
        box.Grow(boxes[axis][b]);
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
  static std::uint32_t Halve(std::uint32_t begin, std::uint32_t end, const Box& centres) {
    int axis = 0;
    for (int i = 1; i < 3; ++i)
      if (centres.high[i] - centres.low[i] > centres.high[axis] - centres.low[axis]) axis = i;
    const std::uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(entries.begin() + begin, entries.begin() + middle, entries.begin() + end,
                     [axis](const Entry& a, const Entry& b) {
                       const float ca = Centre(a)[axis];
                       const float cb = Centre(b)[axis];
                       return ca < cb || (ca == cb && a.id < b.id);
                     });
    return middle;
  }

  Bvh& out_;
};

}  // namespace

void BuildBvh(const std::vector<BvhItem>& items, Bvh& out) {
  out.nodes.clear();
  out.leaves.clear();
  if (items.empty()) return;
  entries.resize(items.size());
  for (std::size_t k = 0; k < items.size(); ++k) {
    const BvhItem& item = items[k];
    entries[k] = {{Float4{item.low[0], item.low[1], item.low[2], 0.0f},
                   Float4{item.high[0], item.high[1], item.high[2], 0.0f}},
                  item.id};
  }
  out.nodes.reserve(items.size() / 2 + 1);
  out.leaves.reserve(items.size() * 2 + PACKET_LANES);
  Builder(out).Node(0, static_cast<std::uint32_t>(items.size()), 0);
  std::vector<Entry>().swap(entries);
}

}  // namespace lumvera
