// The query list: every object whose received light is answered in this
// step (a master's module, or an organ's triangle), and the opening and
// closing of the scene's grid with it.
#pragma once

#include "light/light_scene.h"
#include "lumvera/status.h"
#include "model/query.h"

namespace lumvera {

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

// The query after the last, emptied and named by its master, module and the
// parameters its answer has, but not yet in the list: CommitQuery adds it.
// Needs the room EnsureQueryCapacity made.
Query& StartQuery(LightScene& scene, int master, int module_id, int parameter_count);
inline void CommitQuery(LightScene& scene) { ++scene.queries.count; }

}  // namespace lumvera
