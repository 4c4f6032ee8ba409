// The organs of an OBJ scene: each "o" or "g" that has faces, with its faces, area and
// material, and the material numbers that "usemtl N" or "usemtl N/M" gives them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/scene_input/obj_reader.h"

namespace lumvera {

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

// The first organ whose material numbers the light model lacks, as the library says it:
// "organ 'leaf3': its top material 9 is not defined: ...". "" when every one is defined.
std::string UndefinedOrganMaterial(const ObjScene& scene, const std::vector<Organ>& organs,
                                   int material_parameter, int material_count);

// Area of a face as the fan from its first corner.
double FaceArea(const ObjScene& scene, const ObjFace& face);

// The organs that have faces, in the order their names first appear.
std::vector<Organ> CollectOrgans(const ObjScene& scene);

}  // namespace lumvera
