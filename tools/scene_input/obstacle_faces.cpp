// Reading the obstacles and copying them out of their primitive list.
#include "tools/scene_input/obstacle_faces.h"

#include "geometry/primitive_file.h"
#include "platform/preprocess.h"

namespace lumvera {

std::vector<ObstacleFace> CollectObstacleFaces(const PrimitiveList& list) {
  std::vector<ObstacleFace> faces;
  for (const PrimitiveBlock* block = list.first; block != nullptr; block = block->next) {
    for (int i = 0; i < block->count; ++i) {
      const Primitive& prim = block->prims[i];
      ObstacleFace face{};
      face.corner_count = prim.type == PRIM_TRIANGLE ? 3 : 4;
      for (int c = 0; c < face.corner_count; ++c)
        for (int k = 0; k < 3; ++k) face.xyz[c][k] = prim.vertices[3 * c + k];
      faces.push_back(face);
    }
  }
  return faces;
}

bool ReadObstacleFaces(const std::string& path, std::vector<ObstacleFace>& faces,
                       std::string& error) {
  faces.clear();
  // Made with default settings: only the corners are kept.
  const FieldSettings settings = {};
  PrimitiveList obstacles = {};
  PrimitiveList others = {};
  // Read as the field reads them: through the C preprocessor.
  const Preprocessor preprocess = [](const std::string& name, std::string& text) {
    return PreprocessFile(name, text);
  };
  PrimitiveTarget target = {&settings, &obstacles, &others, {}, {}, preprocess};
  const bool read = ReadPrimitiveFile(path.c_str(), 1, target) != 0;
  if (read) faces = CollectObstacleFaces(obstacles);
  FreePrimitiveList(obstacles);
  FreePrimitiveList(others);
  if (!read) error = "cannot read the obstacles of " + path;
  return read;
}

}  // namespace lumvera
