// A test fixture shared by the tests of primitives: a scene of the test's own
// whose grid lies over a 10 x 10 x 10 domain from the origin, one cell per
// unit, open, with empty primitive lists; what it says is kept in `log`.
#pragma once

#include <gtest/gtest.h>

#include "geometry/grid.h"
#include "light/light_scene.h"
#include "light/test_light_scene.h"

namespace lumvera {

class TenCellDomainTest : public testing::Test {
 protected:
  void SetUp() override {
    scene.messages = LogTo(log);
    const float low[3] = {0, 0, 0};
    const float size[3] = {10, 10, 10};
    UseGrid(scene, 10, 10, 10, low, size);
  }

  MessageLog log;
  LightScene scene;
  FieldSettings& settings = scene.settings;
  Grid& grid = scene.grid;
};

}  // namespace lumvera
