// Rays that leave a queried object towards the sky: the "rays from objects"
// mode, whose answer is what the rays bring back from the sky.
#pragma once

struct Grid;
struct Query;
struct CommModule;

// How far along its direction a ray from an object starts off the surface.
constexpr float EMISSION_OFFSET = 1e-5f;

// Shoots the rays of one query from its emitting parallelogram and writes
// the mean weight they bring back, per spectrum sample, into the values of
// parameters 0 .. spectrum_samples - 1 of `answer` (each marked set). May
// rewrite the query's ray_counts. A query without an emission direction
// shoots nothing and is answered with zeros.
void ShootFromQuery(Grid& grid, Query& query, CommModule& answer);

// The same for `count` queries at once, their rays in blocks (the "threads"
// directive): answers[q] receives the values of queries[q]. The messages of
// each query come after all rays were traced.
void ShootFromQueries(Grid& grid, Query* queries, int count, CommModule* answers);
