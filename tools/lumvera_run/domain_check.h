// The domain around an OBJ canopy: whether every organ and obstacle lies inside the
// domain of the specification file.
#pragma once

#include <string>
#include <vector>

#include "specification/scene_domain.h"
#include "tools/lumvera_run/obj_reader.h"
#include "tools/lumvera_run/scene_modules.h"

namespace lumvera {

// The box of the corners of every face of the scene.
Box SceneBox(const ObjScene& scene);

// Reads the obstacles of a primitive file as Lumvera will, and gives the box of each.
// False with a message when the file cannot be read.
bool ReadObstacleBoxes(const std::string& path, std::vector<Box>& boxes, std::string& error);

// The first organ (in scene order), then the first obstacle, with a corner outside the
// domain: "organ 'leaf3' sticks out of the domain at (x, y, z)". Empty when all fit.
std::string FirstOutside(const ObjScene& scene, const std::vector<Organ>& organs,
                         const std::string& obstacle_file, const std::vector<Box>& obstacles,
                         const Domain& domain);

}  // namespace lumvera
