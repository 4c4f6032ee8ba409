// The organs of an OBJ canopy added to a library scene.
#include "tools/scene_input/library_scene.h"

namespace lumvera {

lumvera::Status MakeLibraryScene(const ObjScene& obj, const std::vector<Organ>& organs,
                                 const lumvera::Specification& spec,
                                 const lumvera::SceneOptions& options,
                                 std::unique_ptr<lumvera::Scene>& scene) {
  const int material_parameter = spec.MaterialParameter();
  scene = std::make_unique<lumvera::Scene>(spec, options);
  // Each organ gets only the vertices its faces use, so that a canopy of many organs
  // is not checked whole once per organ. local[v] is v's index in the organ's list.
  std::vector<std::int32_t> local(obj.vertices.size(), -1);
  std::vector<float> vertices;
  std::vector<std::int32_t> corners;
  std::vector<std::uint32_t> counts;
  std::vector<std::size_t> used;
  for (const Organ& organ : organs) {
    vertices.clear();
    corners.clear();
    counts.clear();
    used.clear();
    for (std::size_t f : organ.faces) {
      const ObjFace& face = obj.faces[f];
      for (std::uint32_t k = 0; k < face.corner_count; ++k) {
        const std::size_t v = obj.corners[face.first_corner + k];
        if (local[v] < 0) {
          local[v] = static_cast<std::int32_t>(used.size());
          used.push_back(v);
          vertices.insert(vertices.end(), obj.vertices[v].xyz, obj.vertices[v].xyz + 3);
        }
        corners.push_back(local[v]);
      }
      counts.push_back(face.corner_count);
    }
    for (std::size_t v : used) local[v] = -1;
    int top = 0, bottom = 0;
    const MaterialNumbers numbers = OrganMaterialNumbers(organ, obj, material_parameter);
    if (numbers.valid) {
      top = numbers.top;
      bottom = numbers.bottom;
    }
    lumvera::Status status =
        scene->AddOrganPolygons(organ.name, vertices.data(), used.size(), corners.data(),
                                counts.data(), counts.size(), top, bottom);
    if (!status.ok()) return status;
  }
  return {};
}

}  // namespace lumvera
