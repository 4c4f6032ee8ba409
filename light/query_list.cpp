// The query list and the scene's grid, opened and closed together.
#include "light/query_list.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "geometry/grid.h"
#include "light/light_scene.h"
#include "model/message.h"
#include "model/settings.h"

namespace lumvera {

void FreeGridAndQueries(LightScene& scene) {
  CloseGrid(scene.grid);
  QueryList& list = scene.queries;
  if (list.queries != nullptr) {
    std::free(list.queries);
    list.queries = nullptr;
  }
}

namespace {

// The capacity the list reaches by doubling from its start to hold n queries.
long long RoomFor(long long n) {
  long long room = INITIAL_QUERY_CAPACITY;
  while (room < n) room *= 2;
  return room;
}

}  // namespace

Status AllocateGridAndQueries(LightScene& scene) {
  QueryList& list = scene.queries;
  // The last step's scene is the best guess of the next one's: the new list gets the room
  // the last one had grown to for its queries, and when that is the room it already has
  // (a scene of about the same size) it is kept as it is, memory already touched included.
  const long long room = RoomFor(list.queries != nullptr ? list.count : 0);
  if (list.queries == nullptr || list.capacity != room) {
    FreeGridAndQueries(scene);
    if (room <= INT32_MAX) {
      list.queries =
          static_cast<Query*>(std::malloc(sizeof(Query) * static_cast<std::size_t>(room)));
    }
    if (list.queries == nullptr)
      return Failure(StatusCode::OUT_OF_MEMORY, "Lumvera - cannot allocate memory for querries.");
    list.capacity = static_cast<int>(room);
  }
  list.count = 0;
  OpenGrid(scene.grid);
  return {};
}

Query& StartQuery(LightScene& scene, int master, int module_id, int parameter_count) {
  Query& query = scene.queries.queries[scene.queries.count];
  std::memset(&query, 0, sizeof query);
  query.primitive = nullptr;
  query.module_id = module_id;
  query.master = master;
  query.parameter_count = parameter_count;
  return query;
}

Status EnsureQueryCapacity(LightScene& scene, int n) {
  QueryList& list = scene.queries;
  const long long needed = static_cast<long long>(list.count) + n;
  if (needed <= list.capacity) return {};
  long long capacity = list.capacity > 0 ? list.capacity : INITIAL_QUERY_CAPACITY;
  while (capacity < needed) capacity *= 2;
  Query* queries = nullptr;
  if (capacity <= INT32_MAX) {
    queries = static_cast<Query*>(
        std::realloc(list.queries, sizeof(Query) * static_cast<std::size_t>(capacity)));
  }
  if (queries == nullptr)
    return Failure(StatusCode::OUT_OF_MEMORY, "Lumvera - cannot reallocate memory for querries.");
  list.queries = queries;
  list.capacity = static_cast<int>(capacity);
  if (scene.settings.verbose != 0) {
    LumveraMessage(scene.messages, MessageLevel::PROGRESS, "queries reallocated. New size is %d.\n",
                   list.capacity);
  }
  return {};
}

}  // namespace lumvera
