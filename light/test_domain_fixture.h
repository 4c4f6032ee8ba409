// A test fixture shared by the tests of primitives: the test scene's grid over
// a 10 x 10 x 10 domain from the origin, one cell per unit, and empty
// primitive lists.
#pragma once

#include <gtest/gtest.h>

#include "geometry/grid.h"
#include "light/test_scene.h"

namespace lumvera {

class TenCellDomainTest : public testing::Test {
 protected:
  void SetUp() override {
    field_settings.verbose = 0;
    grid = {};
    for (int c = 0; c < 3; c++) {
      grid.grid_size[c] = 10;
      grid.domain_size[c] = 10.0f;
      grid.position[c] = 0.0f;
    }
    PrepareGrid(grid);
    ASSERT_TRUE(AllocateGridCells(grid));
    ResetAllPrimitives();
  }
  void TearDown() override {
    FreeGridCells(grid);
    FreeAllPrimitives();
    field_settings.verbose = 0;
  }
};

}  // namespace lumvera
