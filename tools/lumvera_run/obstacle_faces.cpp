// Reading the obstacles and copying them out of their primitive list.
#include "tools/lumvera_run/obstacle_faces.h"

#include "geometry/primitive_file.h"

// Walks the linked blocks in order, and each primitive becomes one face: triangles keep three
// corners and every other type is taken as four, copied from the flat vertex array as x,y,z per
// corner.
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
  // The file is read into the global primitive list, which is copied out and then freed whether or
  // not the read succeeded.
  const bool read = ReadPrimitiveFile(path.c_str(), 1) != 0;
  if (read) faces = CollectObstacleFaces(file_primitives);
  FreeAllPrimitives();
  if (!read) error = "cannot read the obstacles of " + path;
  return read;
}
