// Test reference: the first segment of the walk over the grid's cell chains,
// as the program walked it before its tracing structure.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/grid.h"
#include "light/ray.h"
#include "tests/reference/cell_chains.h"

namespace lumvera {

struct Hit {
  const Primitive* prim;  // null for no hit in the grid
  float t;
};

// The first segment of the chain walk, as the program walked it before the
// tracing structure: a primitive struck in this segment, or missed in this
// pass, is not tested again.
class ChainWalk {
 public:
  // Over the grid's entries as they are now; `periodic` wraps rays round the
  // sides as a periodic canopy does.
  ChainWalk(const Grid& grid, bool periodic);

  Hit FirstHit(Ray ray);

 private:
  const Grid& grid_;
  bool periodic_;
  CellChains chains_;
  std::unordered_map<const Primitive*, std::size_t> index_;
  std::vector<std::uint32_t> struck_, missed_;
  std::uint32_t serial_ = 0, pass_ = 0;
};

}  // namespace lumvera
