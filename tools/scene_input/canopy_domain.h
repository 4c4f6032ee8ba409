// The domain around an OBJ canopy: whether every organ and obstacle lies inside the
// domain of the specification file, and the one chosen around them when it gives none.
#pragma once

#include <string>
#include <vector>

#include "specification/light_specification.h"
#include "specification/scene_domain.h"
#include "tools/scene_input/obj_organs.h"
#include "tools/scene_input/obj_reader.h"

namespace lumvera {

// The box of the corners of every face of the scene.
Box SceneBox(const ObjScene& scene);

// Reads the obstacles of a primitive file as Lumvera will, and gives the box of each.
// False with a message when the file cannot be read.
bool ReadObstacleBoxes(const std::string& path, std::vector<Box>& boxes, std::string& error);

// The first organ (in scene order), then the first obstacle, with a corner outside the
// domain: "organ 'leaf3' sticks out of the domain at (x, y, z)". Empty when all fit.
// With wrapped_sides, an organ's corner counts as outside only above or below.
std::string FirstOutside(const ObjScene& scene, const std::vector<Organ>& organs,
                         const std::string& obstacle_file, const std::vector<Box>& obstacles,
                         const Domain& domain, bool wrapped_sides = false);

// Fits the domain to the scene and its obstacles. With neither "domain size" nor
// "position" in the file, chooses a domain (and, without "grid size", a grid) around
// everything, puts its lines into appended for Lumvera's copy and says so in messages;
// true. Otherwise false, with one message, when an organ or an obstacle sticks out. In
// a periodic canopy lit in-process (in_process), organs may cross the x and z sides:
// the library cuts them there and wraps them into the domain; the field program does not.
bool FitDomainToScene(const std::string& scene_path, LightSpecification& spec,
                      const ObjScene& scene, const std::vector<Organ>& organs, bool in_process,
                      std::string& appended, std::vector<std::string>& messages);

}  // namespace lumvera
