// Parallel rays from the directional light sources or from the sky, each
// through a random point of a disc that faces its direction and covers the
// scene.
#pragma once

#include "light/random.h"
#include "lumvera/status.h"

namespace lumvera {

struct FieldSettings;
struct Grid;
struct LightScene;
struct SkyTable;

// EnterGrid moves the origin this factor of the entry distance, just inside
// the entry face.
constexpr float ENTRY_PUSH = 1.000001f;
// A direction component of this magnitude or less does not cross its faces.
constexpr float ENTRY_PARALLEL = 1e-10f;

// The way the next ray travels and two unit vectors perpendicular to it and
// to each other. From the sky (when from_sky) the ray travels from the drawn
// patch of sky into the scene; otherwise one draw picks a light source by
// its weight.
void PickSourceDirection(const FieldSettings& settings, const SkyTable& sky, RandomStream& random,
                         bool from_sky, float dir[3], float xvec[3], float yvec[3]);

// A point of the disc of the given radius, uniform by rejection: two draws a
// try.
void SampleDisc(RandomStream& random, float radius, double* x, double* y);

// Moves pt back against dir beyond the domain and then forward to the face
// through which the ray enters. True when it enters the domain; a direction
// without any component beyond ENTRY_PARALLEL enters nothing. In a periodic
// canopy only the top and bottom faces let light in.
bool EnterGrid(const FieldSettings& settings, const Grid& grid, float pt[3], const float dir[3]);

// Shoots one run of parallel rays, ray_density per unit area of the disc
// around the scene (in a periodic canopy, of the disc around the top face). A sky table that cannot
// be sampled is passed over (with a message): then the light sources shine alone, and without them
// the rays fall vertically as in ShootFromAbove. Fails as ShootFromAbove does.
Status ShootFromSources(LightScene& scene);

}  // namespace lumvera
