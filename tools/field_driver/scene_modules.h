// From OBJ organs to what a master sends: one communication module per organ, the
// interpreted module after it, and the organ's faces as "polygon" lines of a data block.
#pragma once

#include <string>

#include "comm/comm_module.h"
#include "tools/scene_input/obj_organs.h"
#include "tools/scene_input/obj_reader.h"

namespace lumvera {

// Most vertices of one polygon of a data block; bigger faces go out as fans.
constexpr int DATA_BLOCK_POLYGON_VERTICES = 20;

// The symbol of the module that follows each communication module and carries the data
// block; the environment file names it as interpreted.
constexpr const char* ORGAN_MODULE_SYMBOL = "F";

// The communication module and its following module for an organ. The following module
// carries the organ's material numbers at material_parameter (zero-based) when there is
// such a parameter and the organ's material is a number.
void MakeOrganModules(const Organ& organ, const ObjScene& scene, int answer_parameters,
                      int material_parameter, CommModule modules[2]);

// Appends the data block lines of one face to text, each ending in a line end: "polygon"
// and its vertex lines ("%.9g %.9g %.9g"), as several polygons sharing the first corner
// when the face has more than 20 corners.
void AppendFaceLines(const ObjScene& scene, const ObjFace& face, std::string& text);

}  // namespace lumvera
