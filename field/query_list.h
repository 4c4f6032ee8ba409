// The query list: every object whose received light goes back to a master in
// this step, and the creation and release of the grid's cell array with it.
#pragma once

#include "model/query.h"

// The list starts with room for this many queries and doubles when full.
constexpr int INITIAL_QUERY_CAPACITY = 1000;

struct QueryList {
  Query* queries;  // null while the list is absent
  int count;
  int capacity;
};

// The one query list of the process.
extern QueryList query_list;

// Frees the old cell array and query list, then creates both; the list is
// left empty and the cells are undefined until FillGrid clears them. The new
// list starts with the room the old one had grown to for its queries (at
// least INITIAL_QUERY_CAPACITY); an old list of just that room is kept.
void AllocateGridAndQueries();

// Frees every leaf item, the cell array and the query list.
void FreeGridAndQueries();

// Makes room for n more queries, doubling the capacity as often as needed.
void EnsureQueryCapacity(int n);
