// The obstacles of the primitive file as faces to draw: triangles and four-sided
// polygons in world coordinates, as Lumvera builds them.
#pragma once

#include <vector>

#include "geometry/primitive.h"

struct ObstacleFace {
  int corner_count;  // 3 or 4
  float xyz[4][3];
};

std::vector<ObstacleFace> CollectObstacleFaces(const PrimitiveList& list);
