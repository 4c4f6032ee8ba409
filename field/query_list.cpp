// The query list and the grid's cell array, created and freed together.
#include "field/query_list.h"

#include <cstdint>
#include <cstdlib>

#include "geometry/grid.h"
#include "model/message.h"
#include "model/settings.h"

QueryList query_list = {nullptr, 0, 0};

void FreeGridAndQueries() {
  if (grid.cells != nullptr) FreeGridCells(grid);
  if (query_list.queries != nullptr) {
    std::free(query_list.queries);
    query_list.queries = nullptr;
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

void AllocateGridAndQueries() {
  // The last step's scene is the best guess of the next one's: the new list gets the room
  // the last one had grown to for its queries, and when that is the room it already has
  // (a scene of about the same size) it is kept as it is, memory already touched included.
  const long long room = RoomFor(query_list.queries != nullptr ? query_list.count : 0);
  if (query_list.queries != nullptr && query_list.capacity == room) {
    if (grid.cells != nullptr) FreeGridCells(grid);
  } else {
    FreeGridAndQueries();
    if (room <= INT32_MAX) {
      query_list.queries =
          static_cast<Query*>(std::malloc(sizeof(Query) * static_cast<std::size_t>(room)));
    }
    if (query_list.queries == nullptr) {
      LumveraMessage("cannot allocate memory for querries.\n");
      std::exit(0);
    }
    query_list.capacity = static_cast<int>(room);
  }
  query_list.count = 0;
  if (!AllocateGridCells(grid)) {
    LumveraMessage("cannot allocate memory for the grid!\n");
    std::exit(0);
  }
}

void EnsureQueryCapacity(int n) {
  const long long needed = static_cast<long long>(query_list.count) + n;
  if (needed <= query_list.capacity) return;
  long long capacity = query_list.capacity > 0 ? query_list.capacity : INITIAL_QUERY_CAPACITY;
  while (capacity < needed) capacity *= 2;
  Query* queries = nullptr;
  if (capacity <= INT32_MAX) {
    queries = static_cast<Query*>(
        std::realloc(query_list.queries, sizeof(Query) * static_cast<std::size_t>(capacity)));
  }
  if (queries == nullptr) {
    LumveraMessage("cannot reallocate memory for querries.\n");
    std::exit(0);
  }
  query_list.queries = queries;
  query_list.capacity = static_cast<int>(capacity);
  if (field_settings.verbose != 0) {
    LumveraMessage("queries reallocated. New size is %d.\n", query_list.capacity);
  }
}
