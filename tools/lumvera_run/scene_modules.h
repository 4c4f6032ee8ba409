// From OBJ organs to what a master sends: one communication module per organ, the
// interpreted module after it, and the organ's faces as "polygon" lines of a data block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "comm/comm_module.h"
#include "light/step_answers.h"
#include "model/settings.h"
#include "tools/lumvera_run/obj_reader.h"

namespace lumvera {

// Most vertices of one polygon of a data block; bigger faces go out as fans.
constexpr int DATA_BLOCK_POLYGON_VERTICES = 20;

// The symbol of the module that follows each communication module and carries the data
// block; the environment file names it as interpreted.
constexpr const char* ORGAN_MODULE_SYMBOL = "F";

// One organ of the scene: an "o" or "g" of the OBJ file that has faces.
struct Organ {
  std::string name;
  std::vector<std::size_t> faces;  // indices into ObjScene::faces
  double area = 0;                 // one-sided, of the fans that Lumvera builds
  std::int32_t material = -1;      // the material name its faces use most, -1 none
  bool mixed_materials = false;    // its faces name more than one material
  // Its material name counts without a "material parameter": the ground lumvera-run
  // lays, whose material is its own line of the light model.
  bool material_always = false;
};

// A material name read as material numbers: "N" or "N/M" (top and bottom side,
// numbered as in modules: 1 the leaf top, 2 the leaf bottom, 3 the first "material").
struct MaterialNumbers {
  bool valid = false;
  int top = 0;
  int bottom = 0;  // 0 when the name gives only the top side
};

MaterialNumbers ReadMaterialNumbers(const std::string& name);

// The material numbers the organ's faces give the light model: none (invalid) without a
// usable "material parameter" (zero-based, -1 for none), unless the organ's material
// always counts.
MaterialNumbers OrganMaterialNumbers(const Organ& organ, const ObjScene& scene,
                                     int material_parameter);

// Area of a face as the fan from its first corner.
double FaceArea(const ObjScene& scene, const ObjFace& face);

// The organs that have faces, in the order their names first appear.
std::vector<Organ> CollectOrgans(const ObjScene& scene);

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
