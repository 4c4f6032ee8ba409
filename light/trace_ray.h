// The walk of one ray through the voxel grid, from cell to cell, handing
// every nearest hit to the surface interaction.
#pragma once

#include <cstdint>

#include "light/ray.h"

struct Grid;

// How far past the next cell face a hit still ends the segment in this cell.
constexpr double SEARCH_TOLERANCE = 1e-5;
// A direction component of this magnitude or less runs parallel to its axis.
constexpr double PARALLEL_LIMIT = 1e-7;
// A periodic canopy searches this many maximum lengths before giving up.
constexpr float PERIODIC_SEARCH_FACTOR = 5.0f;

// Serial number of the current ray segment; wraps around and never is 0, so a
// primitive's last_ray of 0 never matches.
extern std::int32_t ray_serial;

// Follows the ray through the grid, scattering it at every surface it
// strikes. Returns 0 when the origin is outside the grid, else 1 when at least
// one interaction took place; with "rays from objects" on, 0 whenever the ray
// ended inside the grid, and on leaving the grid (or starting outside it) the
// weights are multiplied by the sky seen in the direction of travel.
std::int32_t TraceRay(Grid& grid, Ray& ray);
