// The canopies the speed comparisons share: square leaves of one size, tilted
// up to 35 degrees in random directions, spread through a 2 x 1 x 2 domain.
// Each leaf is two triangles, as a master's data block makes it.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace lumvera {

namespace leaf_canopy {

constexpr float DOMAIN_SIZE[3] = {2.0f, 1.0f, 2.0f};
constexpr float MAX_TILT_DEGREES = 35.0f;

// Nine floats per triangle, two triangles per leaf; every leaf lies inside the
// domain from the origin.
inline std::vector<float> Triangles(int leaves, float side, std::uint32_t seed = 11) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float pi = 3.14159265358979f;
  const float half = side * 0.5f;
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(leaves) * 18);
  for (int i = 0; i < leaves; ++i) {
    const float centre[3] = {side + (DOMAIN_SIZE[0] - 2 * side) * unit(random),
                             side + (DOMAIN_SIZE[1] - 2 * side) * unit(random),
                             side + (DOMAIN_SIZE[2] - 2 * side) * unit(random)};
    const float tilt = MAX_TILT_DEGREES * pi / 180.0f * unit(random);
    const float azimuth = 2 * pi * unit(random);
    // Leaf axes: u across, v along the tilted direction.
    const float u[3] = {-std::sin(azimuth), 0.0f, std::cos(azimuth)};
    const float v[3] = {std::cos(azimuth) * std::cos(tilt), std::sin(tilt),
                        std::sin(azimuth) * std::cos(tilt)};
    float corner[4][3];
    const float su[4] = {-1, 1, 1, -1};
    const float sv[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 3; ++c) corner[k][c] = centre[c] + half * (su[k] * u[c] + sv[k] * v[c]);
    const int fan[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& tri : fan)
      for (int k : tri)
        for (int c = 0; c < 3; ++c) out.push_back(corner[k][c]);
  }
  return out;
}

// Vertical rays from just below the top, spread evenly at random over the
// domain; origin and direction, six floats a ray.
inline std::vector<float> VerticalRays(int count, std::uint32_t seed = 5) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(count) * 6);
  for (int i = 0; i < count; ++i) {
    out.insert(out.end(), {DOMAIN_SIZE[0] * unit(random), DOMAIN_SIZE[1] - 0.0001f,
                           DOMAIN_SIZE[2] * unit(random), 0.0f, -1.0f, 0.0f});
  }
  return out;
}

// Parallel rays of a sun `elevation` degrees above the horizon, from points
// spread evenly at random just below the top of the domain.
inline std::vector<float> SunRays(int count, float elevation, std::uint32_t seed = 7) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float e = elevation * 3.14159265358979f / 180.0f;
  const float azimuth = 0.6f;  // not along an axis of the cells
  const float dir[3] = {std::cos(e) * std::cos(azimuth), -std::sin(e),
                        std::cos(e) * std::sin(azimuth)};
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(count) * 6);
  for (int i = 0; i < count; ++i) {
    out.insert(out.end(), {DOMAIN_SIZE[0] * unit(random), DOMAIN_SIZE[1] - 0.0001f,
                           DOMAIN_SIZE[2] * unit(random), dir[0], dir[1], dir[2]});
  }
  return out;
}

// Rays of one direction starting on the top of the domain in tiles of 4 x 2
// strata, one ray at random in each stratum, tile after tile: every 8 rays in
// a row are neighbours, as a beam would hold them. About `count` rays in all.
inline std::vector<float> TiledRays(int count, const float dir[3], std::uint32_t seed = 9) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const int across = 4 * static_cast<int>(std::sqrt(count / 8.0) + 0.5);  // strata along x
  const int deep = 2 * (count / across / 2);                              // strata along z
  const float dx = DOMAIN_SIZE[0] / across;
  const float dz = DOMAIN_SIZE[2] / deep;
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(across) * deep * 6);
  for (int tz = 0; tz < deep; tz += 2)
    for (int tx = 0; tx < across; tx += 4)
      for (int k = 0; k < 8; ++k) {
        const float x = (tx + k % 4 + unit(random)) * dx;
        const float z = (tz + k / 4 + unit(random)) * dz;
        out.insert(out.end(), {x, DOMAIN_SIZE[1] - 0.0001f, z, dir[0], dir[1], dir[2]});
      }
  return out;
}

inline std::vector<float> TiledVerticalRays(int count, std::uint32_t seed = 9) {
  const float down[3] = {0.0f, -1.0f, 0.0f};
  return TiledRays(count, down, seed);
}

// The sun's rays of SunRays in tiles. They leave the domain through its sides
// without wrapping round, as in a canopy that is not periodic.
inline std::vector<float> TiledSunRays(int count, float elevation, std::uint32_t seed = 9) {
  const float e = elevation * 3.14159265358979f / 180.0f;
  const float azimuth = 0.6f;
  const float dir[3] = {std::cos(e) * std::cos(azimuth), -std::sin(e),
                        std::cos(e) * std::sin(azimuth)};
  return TiledRays(count, dir, seed);
}

}  // namespace leaf_canopy

}  // namespace lumvera
