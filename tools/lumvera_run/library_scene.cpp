// The organs of an OBJ canopy added to a library scene.
#include "tools/lumvera_run/library_scene.h"

#include "comm/comm_module.h"

lumvera::Status MakeLibraryScene(const ObjScene& obj, const std::vector<Organ>& organs,
                                 const lumvera::Specification& spec,
                                 std::unique_ptr<lumvera::Scene>& scene) {
  // The coordinates are flattened once into x,y,z triples that every organ shares, so the OBJ's
  // corner indices can be used as they are.
  std::vector<float> vertices;
  vertices.reserve(obj.vertices.size() * 3);
  for (const ObjVertex& vertex : obj.vertices)
    vertices.insert(vertices.end(), vertex.xyz, vertex.xyz + 3);
  const int material_parameter = spec.MaterialParameter();
  scene = std::make_unique<lumvera::Scene>(spec);
  for (const Organ& organ : organs) {
    std::vector<std::int32_t> corners;
    std::vector<std::uint32_t> counts;
    for (std::size_t f : organ.faces) {
      const ObjFace& face = obj.faces[f];
      for (std::uint32_t k = 0; k < face.corner_count; ++k)
        corners.push_back(static_cast<std::int32_t>(obj.corners[face.first_corner + k]));
      counts.push_back(face.corner_count);
    }
    // top and bottom stay 0 unless the organ has a material, the material parameter lies from 0
    // below MAX_MODULE_PARAMETERS, and the material's name reads as valid numbers.
    int top = 0, bottom = 0;
    if (organ.material >= 0 && material_parameter >= 0 &&
        material_parameter < MAX_MODULE_PARAMETERS) {
      const MaterialNumbers numbers =
          ReadMaterialNumbers(obj.material_names[static_cast<std::size_t>(organ.material)]);
      if (numbers.valid) {
        top = numbers.top;
        bottom = numbers.bottom;
      }
    }
    lumvera::Status status =
        scene->AddOrganPolygons(organ.name, vertices.data(), obj.vertices.size(), corners.data(),
                                counts.data(), counts.size(), top, bottom);
    // The first organ the scene refuses stops the build; the organs added before it stay in scene.
    if (!status.ok()) return status;
  }
  // A default-constructed Status is the success result that callers test with ok().
  return {};
}
