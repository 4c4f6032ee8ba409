// The ground plane under the canopy.
#include "tools/scene_input/ground_plane.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace lumvera {

// end must reach the string's terminator, so "0.1x" fails. The negated range test also rejects
// NaN, since every comparison with NaN is false.
bool ReadGroundReflectance(const std::string& text, GroundOption& ground, std::string& error) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(value >= 0 && value <= 1)) {
    error = "--ground takes a reflectance from 0 to 1, not '" + text + "'";
    return false;
  }
  ground.given = true;
  ground.reflectance = value;
  return true;
}

std::array<float, 12> GroundCorners(const Domain& domain) {
  const float x0 = domain.position[0], z0 = domain.position[2];
  // The far edges as the domain check computes them, so that they lie inside.
  const float x1 = domain.position[0] + domain.size[0];
  const float z1 = domain.position[2] + domain.size[2];
  // For example, a height of 1.3 at position -0.05 puts the quad at -0.05 + 0.00013 = -0.04987.
  const float y = domain.position[1] + domain.size[1] * 1e-4f;
  // The corners run (x0, z0), (x0, z1), (x1, z1), (x1, z0).
  return {x0, y, z0, x0, y, z1, x1, y, z1, x1, y, z0};
}

std::string GroundMaterialLines(const GroundOption& ground, int samples) {
  std::string lines;
  // Zero or negative samples still give one line. The first line is named "material" and the later
  // ones "sample 2", "sample 3" and so on.
  for (int s = 0; s < (samples > 0 ? samples : 1); ++s) {
    char text[80];
    std::snprintf(text, sizeof text, "%s: %.9g 0 0 0 1\n",
                  s == 0 ? "material" : ("sample " + std::to_string(s + 1)).c_str(),
                  ground.reflectance);
    lines += text;
  }
  return lines;
}

bool AddGroundOrgan(const Domain& domain, int material, ObjScene& scene, std::vector<Organ>& organs,
                    std::string& error) {
  for (const Organ& organ : organs) {
    if (organ.name == GROUND_ORGAN) {
      error = "the scene has an organ named 'ground' already; --ground would add another";
      return false;
    }
  }
  const std::array<float, 12> corners = GroundCorners(domain);
  ObjFace face;
  // The face's organ and material indices are taken from the counts before the names are pushed
  // below, so each points at the name added for it.
  face.first_corner = scene.corners.size();
  face.corner_count = 4;
  face.organ = static_cast<std::int32_t>(scene.organ_names.size());
  face.material = static_cast<std::int32_t>(scene.material_names.size());
  for (int k = 0; k < 4; ++k) {
    // Four new vertices and corners are appended, and no vertex is shared with the scene's faces.
    scene.corners.push_back(static_cast<std::uint32_t>(scene.vertices.size()));
    scene.vertices.push_back({{corners[3 * k], corners[3 * k + 1], corners[3 * k + 2]}});
  }
  scene.faces.push_back(face);
  scene.organ_names.push_back(GROUND_ORGAN);
  scene.material_names.push_back(std::to_string(material));
  Organ ground;
  ground.name = GROUND_ORGAN;
  ground.faces = {scene.faces.size() - 1};
  // The quad spans the domain's whole x and z range, so its area is their product, e.g. 2.6 × 1.7
  // = 4.42.
  ground.area = static_cast<double>(domain.size[0]) * domain.size[2];
  ground.material = face.material;
  ground.material_always = true;
  organs.push_back(std::move(ground));
  return true;
}

}  // namespace lumvera
