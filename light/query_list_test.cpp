// Tests of the query list: creation with the cell array, growth by doubling,
// and release.
#include "light/query_list.h"

#include <gtest/gtest.h>

#include <string>

#include "geometry/grid.h"
#include "light/light_scene.h"
#include "light/test_light_scene.h"
#include "model/settings.h"

namespace lumvera {

namespace {

void PrepareSmallGrid(LightScene& scene, int nx, int ny, int nz) {
  Grid& grid = scene.grid;
  FreeGridAndQueries(scene);  // the old cells go by the size they were made with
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
  LightScene scene;
  PrepareSmallGrid(scene, 3, 2, 2);
  ASSERT_TRUE(AllocateGridAndQueries(scene).ok());
  EXPECT_EQ(scene.queries.count, 0);
  EXPECT_EQ(scene.queries.capacity, INITIAL_QUERY_CAPACITY);
  ASSERT_NE(scene.queries.queries, nullptr);
  ASSERT_TRUE(scene.grid.ready);
  scene.queries.count = 5;
  // A rebuild starts again with no query.
  ASSERT_TRUE(AllocateGridAndQueries(scene).ok());
  EXPECT_EQ(scene.queries.count, 0);
  FreeGridAndQueries(scene);
  EXPECT_EQ(scene.queries.queries, nullptr);
  EXPECT_FALSE(scene.grid.ready);
  FreeGridAndQueries(scene);  // freeing twice is harmless
}

TEST(QueryList, GrowsByDoublingAndKeepsItsQueries) {
  LightScene scene;
  MessageLog log;
  scene.messages = LogTo(log);
  PrepareSmallGrid(scene, 1, 1, 1);
  scene.settings.verbose = 1;
  ASSERT_TRUE(AllocateGridAndQueries(scene).ok());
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
    for (int i = scene.queries.count; i < step.count_before; ++i) {
      scene.queries.queries[i] = Query{};
      scene.queries.queries[i].module_id = i;
    }
    scene.queries.count = step.count_before;
    log.clear();
    ASSERT_TRUE(EnsureQueryCapacity(scene, step.n).ok());
    EXPECT_TRUE(AllAt(log, MessageLevel::PROGRESS));
    EXPECT_EQ(LogText(log), step.message);
    EXPECT_EQ(scene.queries.capacity, step.capacity_after);
    for (int i = 0; i < scene.queries.count; ++i) ASSERT_EQ(scene.queries.queries[i].module_id, i);
  }
}

// A rebuild gives the new list the room the last step's queries needed, so a scene of
// the same size does not grow it again; a smaller scene gives the room back.
TEST(QueryList, ARebuildStartsWithTheRoomTheLastStepNeeded) {
  LightScene scene;
  MessageLog log;
  scene.messages = LogTo(log);
  PrepareSmallGrid(scene, 1, 1, 1);
  scene.settings.verbose = 1;
  ASSERT_TRUE(AllocateGridAndQueries(scene).ok());
  ASSERT_TRUE(EnsureQueryCapacity(scene, 3000).ok());
  ASSERT_EQ(scene.queries.capacity, 4000);
  scene.queries.count = 3000;
  const Query* grown = scene.queries.queries;
  ASSERT_TRUE(AllocateGridAndQueries(scene).ok());
  EXPECT_EQ(scene.queries.count, 0);
  EXPECT_EQ(scene.queries.capacity, 4000);
  EXPECT_EQ(scene.queries.queries, grown);
  log.clear();
  ASSERT_TRUE(EnsureQueryCapacity(scene, 3000).ok());
  EXPECT_EQ(LogText(log), "");
  scene.queries.count = 10;
  ASSERT_TRUE(AllocateGridAndQueries(scene).ok());
  EXPECT_EQ(scene.queries.capacity, INITIAL_QUERY_CAPACITY);
  ASSERT_TRUE(scene.grid.ready);
  scene.settings.verbose = 0;
}

TEST(QueryList, GrowsSilentlyWhenNotVerbose) {
  LightScene scene;
  MessageLog log;
  scene.messages = LogTo(log);
  PrepareSmallGrid(scene, 1, 1, 1);
  scene.settings.verbose = 0;
  ASSERT_TRUE(AllocateGridAndQueries(scene).ok());
  scene.queries.count = 1000;
  log.clear();
  ASSERT_TRUE(EnsureQueryCapacity(scene, 1).ok());
  EXPECT_EQ(LogText(log), "");
  EXPECT_EQ(scene.queries.capacity, 2000);
}

}  // namespace

}  // namespace lumvera
