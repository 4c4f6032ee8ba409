// Fuzz target: the OBJ reader of lumvera-run on a scene held in memory; every
// face of a scene it accepts must name vertices, organs and materials it has.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tools/scene_input/obj_reader.h"

using namespace lumvera;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  ObjScene scene;
  std::string error;
  if (!ReadObj(in, scene, error)) return 0;
  for (const ObjFace& face : scene.faces) {
    if (face.first_corner + face.corner_count > scene.corners.size()) std::abort();
    if (face.organ < 0 || static_cast<std::size_t>(face.organ) >= scene.organ_names.size())
      std::abort();
    if (face.material >= 0 &&
        static_cast<std::size_t>(face.material) >= scene.material_names.size())
      std::abort();
    for (std::size_t c = face.first_corner; c < face.first_corner + face.corner_count; ++c) {
      if (scene.corners[c] >= scene.vertices.size()) std::abort();
    }
  }
  return 0;
}
