// Turning a z-up scene into Lumvera's y-up frame.
#include "tools/scene_input/scene_up_axis.h"

#include <cstring>

namespace lumvera {

// Only the exact lowercase words "y" and "z" match, so "Z" or "Z+" fail; on failure up keeps its
// old value and only error is set.
bool ParseUpAxis(const char* text, UpAxis& up, std::string& error) {
  if (std::strcmp(text, "y") == 0) {
    up = UpAxis::Y;
  } else if (std::strcmp(text, "z") == 0) {
    up = UpAxis::Z;
  } else {
    error = std::string(
                "--up needs y (the default, Lumvera's own) or z (as many modelling "
                "programs write), not '") +
            text + "'";
    return false;
  }
  return true;
}

void TurnToYUp(ObjScene& scene) {
  for (ObjVertex& vertex : scene.vertices) {
    // All three coordinates are read before any is written, because each new coordinate takes
    // another's old value; for example (1, 2, 3) becomes (-1, 3, 2).
    const float x = vertex.xyz[0], y = vertex.xyz[1], z = vertex.xyz[2];
    vertex.xyz[0] = -x;
    vertex.xyz[1] = z;
    vertex.xyz[2] = y;
  }
}

}  // namespace lumvera
