// The query list: every object whose received light goes back to a master in
// this step, and the opening and closing of the scene's grid with it.
#pragma once

#include "lumvera/status.h"
#include "model/query.h"

namespace lumvera {

struct LightScene;

// The list starts with room for this many queries and doubles when full.
constexpr int INITIAL_QUERY_CAPACITY = 1000;

// Frees the old query list, then makes a new one and opens the grid for the
// step; the list is left empty. The new list starts with the room the old one
// had grown to for its queries (at least INITIAL_QUERY_CAPACITY); an old list
// of just that room is kept. Fails when memory runs out.
Status AllocateGridAndQueries(LightScene& scene);

// Closes the grid and frees the query list.
void FreeGridAndQueries(LightScene& scene);

// Makes room for n more queries, doubling the capacity as often as needed.
// Fails when memory runs out.
Status EnsureQueryCapacity(LightScene& scene, int n);

}  // namespace lumvera
