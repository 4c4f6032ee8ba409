// The obstacles of the primitive file as faces to draw: triangles and four-sided
// polygons in world coordinates, as Lumvera builds them.
#pragma once

#include <string>
#include <vector>

#include "geometry/primitive.h"

namespace lumvera {

struct ObstacleFace {
  int corner_count;  // 3 or 4
  float xyz[4][3];
};

std::vector<ObstacleFace> CollectObstacleFaces(const PrimitiveList& list);

// Reads a primitive file of obstacles as Lumvera will (through the preprocessor) and
// gives its faces, leaving no primitive behind. False with a message when it cannot.
bool ReadObstacleFaces(const std::string& path, std::vector<ObstacleFace>& faces,
                       std::string& error);

}  // namespace lumvera
