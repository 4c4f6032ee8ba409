// Checking and choosing the domain around an OBJ canopy and its obstacles. Rays walk only
// inside the domain, so a leaf that sticks out gets too little light, and Lumvera says
// no more than "maybe an object sticks out of the grid!" for each ray that finds out.
#include "tools/lumvera_run/domain_check.h"

#include "tools/lumvera_run/obstacle_faces.h"

namespace lumvera {

Box SceneBox(const ObjScene& scene) {
  Box box;
  for (const ObjFace& face : scene.faces) {
    for (std::uint32_t k = 0; k < face.corner_count; ++k)
      AddToBox(box, scene.vertices[scene.corners[face.first_corner + k]].xyz);
  }
  return box;
}

bool ReadObstacleBoxes(const std::string& path, std::vector<Box>& boxes, std::string& error) {
  boxes.clear();
  std::vector<ObstacleFace> faces;
  if (!ReadObstacleFaces(path, faces, error)) return false;
  for (const ObstacleFace& face : faces) {
    Box box;
    for (int k = 0; k < face.corner_count; ++k) AddToBox(box, face.xyz[k]);
    boxes.push_back(box);
  }
  return true;
}

std::string FirstOutside(const ObjScene& scene, const std::vector<Organ>& organs,
                         const std::string& obstacle_file, const std::vector<Box>& obstacles,
                         const Domain& domain) {
  for (const Organ& organ : organs) {
    for (std::size_t f : organ.faces) {
      const ObjFace& face = scene.faces[f];
      for (std::uint32_t k = 0; k < face.corner_count; ++k) {
        const float* xyz = scene.vertices[scene.corners[face.first_corner + k]].xyz;
        const double point[3] = {xyz[0], xyz[1], xyz[2]};
        if (!InsideDomain(domain, point))
          return "organ '" + organ.name + "' sticks out of the domain at " + PointText(point);
      }
    }
  }
  for (std::size_t i = 0; i < obstacles.size(); ++i) {
    for (const double* corner : {obstacles[i].low, obstacles[i].high}) {
      if (!InsideDomain(domain, corner))
        return "obstacle " + std::to_string(i + 1) + " of " + obstacle_file +
               " sticks out of the domain at " + PointText(corner);
    }
  }
  return "";
}

}  // namespace lumvera
