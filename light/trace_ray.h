// The walk of one ray through the scene, segment by segment, handing every
// nearest hit to the surface interaction.
#pragma once

#include <cstdint>

#include "light/ray.h"
#include "lumvera/status.h"
#include "model/settings.h"

namespace lumvera {

struct LightScene;
struct TraceScene;
struct WalkContext;

// How far past the face a ray leaves the domain through a hit still counts.
constexpr double SEARCH_TOLERANCE = 1e-5;
// A direction component of this magnitude or less runs parallel to its axis.
constexpr double PARALLEL_LIMIT = 1e-7;
// A periodic canopy searches this many maximum lengths before giving up...
constexpr float PERIODIC_SEARCH_FACTOR = 5.0f;
// ...or, for a ray that would need longer to leave through the top or the
// bottom, as far as that, up to this many.
constexpr float PERIODIC_SEARCH_LIMIT = 100.0f;

// Follows the ray through the scene, scattering it at every surface it
// strikes; reads the scene only, and writes its marks, draws, interactions and
// absorbed light into the walk. Returns 0 when the origin is outside the
// grid, else 1 when at least one interaction took place; with "rays from
// objects" on, 0 whenever the ray ended inside the grid, and on leaving the
// grid (or starting outside it) the weights are multiplied by the sky seen in
// the direction of travel.
std::int32_t TraceRay(const TraceScene& scene, WalkContext& walk, Ray& ray);

// The search length of a segment in a periodic canopy whose domain spans
// `height` from `bottom`. A shallow ray wraps round the sides many times
// before it leaves through the top or the bottom; cut off sooner, it would
// lose the sky it was bound for, the more so the taller the domain.
float PeriodicSearchLength(float bottom, float height, float max_length, const Ray& ray);

// The primitive record and the distance of the first hit the ray would
// interact with, without interacting: false when it leaves the grid or ends
// its search first (or starts outside the grid).
bool FirstHit(const TraceScene& scene, WalkContext& walk, const Ray& ray, std::uint32_t* record,
              float* distance);

// Whether the ray's walk will search at all (it starts in the grid), and how
// far its first search looks: what a beam of rays searched together needs to
// hand each walk its first hit (WalkContext::first_hit).
bool FirstSearch(const TraceScene& scene, const FieldSettings& settings, const Ray& ray,
                 float* limit);

// The same on the scene, as one sequential walk: draws from the scene's
// stream, and the absorbed light and interactions go straight to the
// primitives and the step's `hits`. Builds the tracing structure when the
// scene changed; `result` gets the walk's.
Status TraceRay(LightScene& scene, Ray& ray, std::int32_t* result);

// The scene's sequential walk, sized for the scene: what the shooting modes
// use when the rays are not split into blocks.
WalkContext& SequentialWalk(LightScene& scene);

}  // namespace lumvera
