// Rays that leave a queried object towards the sky: the "rays from objects"
// mode, whose answer is what the rays bring back from the sky.
#pragma once

#include "lumvera/status.h"
#include "model/settings.h"

namespace lumvera {

struct LightScene;
struct Primitive;
struct Query;

// How far along its direction a ray from an object starts off the surface.
constexpr float EMISSION_OFFSET = 1e-5f;

// A triangle's query emits from the triangle itself, with its own area and
// normal, so that it sees the sky as a parallelogram's query would.
void SetTriangleEmission(const FieldSettings& settings, const Primitive& prim, Query& query);

// True when the query's values will be means over its rays ("version" 1, or
// a module that asks for rays), false when they are totals over its area
// (divided by the density of rays). Asked before the rays are shot, since
// shooting may rewrite the counts.
bool QueryAnswersMean(const FieldSettings& settings, const Query& query);

// Shoots the rays of one query from its emitting parallelogram and writes
// the mean weight they bring back, per spectrum sample, into values 0 ..
// spectrum_samples - 1 (the others are left alone). May rewrite the query's
// ray_counts. A query without an emission direction shoots nothing and is
// answered with zeros. Fails as the other shooting modes do.
Status ShootFromQuery(LightScene& scene, Query& query, float values[MAX_SPECTRUM_SAMPLES]);

// The same for `count` queries at once, their rays in blocks (the "threads"
// directive): values q * MAX_SPECTRUM_SAMPLES onward receive those of
// queries[q], the unused samples 0. The messages of each query come after all
// rays were traced.
Status ShootFromQueries(LightScene& scene, Query* queries, int count, float* values);

}  // namespace lumvera
