// Tests of the query list: creation with the cell array, growth by doubling,
// and release.
#include "light/query_list.h"

#include <gtest/gtest.h>

#include <string>

#include "field/test_field.h"
#include "geometry/grid.h"
#include "model/settings.h"

namespace lumvera {

namespace {

void PrepareSmallGrid(int nx, int ny, int nz) {
  FreeGridAndQueries();  // the old cells go by the size they were made with
  grid.grid_size[0] = nx;
  grid.grid_size[1] = ny;
  grid.grid_size[2] = nz;
  for (int axis = 0; axis < 3; ++axis) {
    grid.domain_size[axis] = 2.0f;
    grid.position[axis] = -1.0f;
  }
  PrepareGrid(grid);
}

TEST(QueryList, AllocateMakesAnEmptyListAndOpensTheGrid) {
  PrepareSmallGrid(3, 2, 2);
  AllocateGridAndQueries();
  EXPECT_EQ(query_list.count, 0);
  EXPECT_EQ(query_list.capacity, INITIAL_QUERY_CAPACITY);
  ASSERT_NE(query_list.queries, nullptr);
  ASSERT_TRUE(grid.ready);
  query_list.count = 5;
  // A rebuild starts again with no query.
  AllocateGridAndQueries();
  EXPECT_EQ(query_list.count, 0);
  FreeGridAndQueries();
  EXPECT_EQ(query_list.queries, nullptr);
  EXPECT_FALSE(grid.ready);
  FreeGridAndQueries();  // freeing twice is harmless
}

TEST(QueryList, GrowsByDoublingAndKeepsItsQueries) {
  PrepareSmallGrid(1, 1, 1);
  field_settings.verbose = 1;
  AllocateGridAndQueries();
  struct Step {
    int count_before;
    int n;
    int capacity_after;
    const char* message;
  } steps[] = {
      {999, 1, 1000, ""},                                                     // still fits
      {1000, 1, 2000, "Lumvera - queries reallocated. New size is 2000.\n"},  // the 1001st
      {1500, 2500, 4000, "Lumvera - queries reallocated. New size is 4000.\n"},
      {4000, 0, 4000, ""},
  };
  for (const Step& step : steps) {
    for (int i = query_list.count; i < step.count_before; ++i) {
      query_list.queries[i] = Query{};
      query_list.queries[i].module_id = i;
    }
    query_list.count = step.count_before;
    testing::internal::CaptureStderr();
    EnsureQueryCapacity(step.n);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), step.message);
    EXPECT_EQ(query_list.capacity, step.capacity_after);
    for (int i = 0; i < query_list.count; ++i) ASSERT_EQ(query_list.queries[i].module_id, i);
  }
}

// A rebuild gives the new list the room the last step's queries needed, so a scene of
// the same size does not grow it again; a smaller scene gives the room back.
TEST(QueryList, ARebuildStartsWithTheRoomTheLastStepNeeded) {
  PrepareSmallGrid(1, 1, 1);
  field_settings.verbose = 1;
  AllocateGridAndQueries();
  EnsureQueryCapacity(3000);
  ASSERT_EQ(query_list.capacity, 4000);
  query_list.count = 3000;
  const Query* grown = query_list.queries;
  AllocateGridAndQueries();
  EXPECT_EQ(query_list.count, 0);
  EXPECT_EQ(query_list.capacity, 4000);
  EXPECT_EQ(query_list.queries, grown);
  testing::internal::CaptureStderr();
  EnsureQueryCapacity(3000);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  query_list.count = 10;
  AllocateGridAndQueries();
  EXPECT_EQ(query_list.capacity, INITIAL_QUERY_CAPACITY);
  ASSERT_TRUE(grid.ready);
  field_settings.verbose = 0;
}

TEST(QueryList, GrowsSilentlyWhenNotVerbose) {
  PrepareSmallGrid(1, 1, 1);
  field_settings.verbose = 0;
  AllocateGridAndQueries();
  query_list.count = 1000;
  testing::internal::CaptureStderr();
  EnsureQueryCapacity(1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(query_list.capacity, 2000);
}

}  // namespace

}  // namespace lumvera
