// The walk over the cell chains: cell by cell over the linked lists, every
// candidate tested with IntersectPrimitive.
#include "tests/reference/chain_walk.h"

#include <cmath>

#include "light/trace_ray.h"

namespace lumvera {

ChainWalk::ChainWalk(const Grid& grid, bool periodic) : grid_(grid), periodic_(periodic) {
  BuildCellChains(grid, chains_);
  // Each primitive's place in the entries lets struck_ and missed_ be flat vectors of stamps
  // rather than sets.
  for (std::size_t i = 0; i < grid.entries.size(); ++i) index_[grid.entries[i]] = i;
  struck_.assign(grid.entries.size(), 0);
  missed_.assign(grid.entries.size(), 0);
}

Hit ChainWalk::FirstHit(Ray ray) {
  const Grid& grid = grid_;
  const bool periodic = periodic_;
  int node[3];
  std::int64_t cell = 0;
  for (int i = 0; i < 3; ++i) {
    const double f =
        std::floor((static_cast<double>(ray.pt[i]) - grid.position[i]) / grid.cell_size[i]);
    // An origin outside the grid, or a NaN coordinate, returns no hit without a walk.
    if (!(f >= 0 && f < grid.grid_size[i])) return {nullptr, 0};
    node[i] = static_cast<int>(f);
    cell += node[i] * static_cast<std::int64_t>(grid.strides[i]);
  }
  // New stamps stand in for clearing struck_ and missed_ for every ray.
  ++serial_;
  ++pass_;
  // The search length of today's periodic canopy, which reaches the top or
  // the bottom, is part of both walks.
  float mindist =
      periodic ? PeriodicSearchLength(grid.position[1], grid.domain_size[1], grid.max_length, ray)
               : grid.max_length;
  // smallest is the ray parameter at the next cell boundary on each axis, step the parameter to
  // cross a whole cell. Example: a cell from 0 to 1, pt 0.2 and dir 0.5 give smallest = 1.6 and
  // step = 2. Near-parallel axes get the search length and step 0.
  double smallest[3], step[3];
  std::int64_t cstep[3];
  for (int i = 0; i < 3; ++i) {
    const double dir = ray.dir[i];
    cstep[i] = dir < 0 ? -grid.strides[i] : grid.strides[i];
    const double centre = grid.position[i] + (node[i] + 0.5) * grid.cell_size[i];
    const double h = grid.half_cell[i];
    if (dir > PARALLEL_LIMIT) {
      smallest[i] = (centre + h - ray.pt[i]) / dir;
      step[i] = 2 * h / dir;
    } else if (dir < -PARALLEL_LIMIT) {
      smallest[i] = (centre - h - ray.pt[i]) / dir;
      step[i] = -2 * h / dir;
    } else {
      smallest[i] = mindist;
      step[i] = 0;
    }
  }
  const Primitive* nearest = nullptr;
  for (;;) {
    for (const LeafItem* item = chains_.cells[static_cast<std::size_t>(cell)]; item != nullptr;
         item = item->next) {
      const std::size_t q = index_[item->prim];
      // A primitive struck earlier by this ray is skipped for the whole walk, one missed only
      // until the next wrap.
      if (struck_[q] == serial_ || missed_[q] == pass_) continue;
      float normal[3];
      const float t = IntersectPrimitive(ray.pt, ray.dir, mindist, item->prim, normal);
      if (t < 0) {
        missed_[q] = pass_;
        continue;
      }
      struck_[q] = serial_;
      if (t < mindist) {
        mindist = t;
        nearest = item->prim;
      }
    }
    // The axis with the nearest boundary is taken; ties go to the higher axis.
    int a = 2;
    if (smallest[1] < smallest[a]) a = 1;
    if (smallest[0] < smallest[a]) a = 0;
    // The walk stops once the best hit lies before the next boundary, or once the next boundary is
    // a parallel axis's search length.
    if (mindist < smallest[a] + SEARCH_TOLERANCE || step[a] == 0) break;
    const bool leaves = ray.dir[a] > 0 ? ++node[a] == grid.grid_size[a] : --node[a] == -1;
    if (leaves) {
      // Leaving through y, or any side without wrapping, ends the walk with no hit.
      if (!periodic || a == 1) return {nullptr, 0};
      const bool upper = node[a] == grid.grid_size[a];
      node[a] = upper ? 0 : grid.grid_size[a] - 1;
      // Shifting the origin by the domain size keeps t continuous; a new pass lets misses be
      // tested again from the shifted origin.
      ray.pt[a] += upper ? -grid.domain_size[a] : grid.domain_size[a];
      ++pass_;
      cell = node[0] * static_cast<std::int64_t>(grid.strides[0]) +
             node[1] * static_cast<std::int64_t>(grid.strides[1]) +
             node[2] * static_cast<std::int64_t>(grid.strides[2]);
    } else {
      cell += cstep[a];
    }
    smallest[a] += step[a];
  }
  return {nearest, nearest != nullptr ? mindist : 0};
}

}  // namespace lumvera
