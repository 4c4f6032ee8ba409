// The organs of an OBJ scene and the material numbers of their faces.
#include "tools/scene_input/obj_organs.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

#include "light/step_answers.h"
#include "specification/material.h"

namespace lumvera {

namespace {

// Accepts only one to six ASCII digits, so atoi cannot overflow (at most 999999) and signs, blanks
// and empty text are refused. "0" or "000" pass the digit check but return false, since the value
// must be above zero.
bool ParsePositiveNumber(const std::string& text, int& value) {
  if (text.empty() || text.size() > 6) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::atoi(text.c_str());
  return value > 0;
}

// Looks the corner's vertex up through corners without a range check, so it relies on the indices
// that ReadObj has already checked.
const float* Corner(const ObjScene& scene, const ObjFace& face, std::uint32_t i) {
  return scene.vertices[scene.corners[face.first_corner + i]].xyz;
}

}  // namespace

// With no slash, substr(0, npos) takes the whole name as the top and bottom stays 0. Any failure
// returns a fresh value, so a top already parsed never leaks out: "3/x" gives valid false and top
// 0, and "3/" fails on its empty bottom.
MaterialNumbers ReadMaterialNumbers(const std::string& name) {
  MaterialNumbers numbers;
  std::size_t slash = name.find('/');
  if (!ParsePositiveNumber(name.substr(0, slash), numbers.top)) return MaterialNumbers{};
  if (slash != std::string::npos && !ParsePositiveNumber(name.substr(slash + 1), numbers.bottom))
    return MaterialNumbers{};
  numbers.valid = true;
  return numbers;
}

// Sums the triangles (a, b, c) fanned from corner 0, each half its cross product's length, in
// double. For the unit square 0,1,2,3 this gives 0.5 + 0.5 = 1. A face of fewer than three corners
// gives 0.
double FaceArea(const ObjScene& scene, const ObjFace& face) {
  const float* a = Corner(scene, face, 0);
  double area = 0;
  for (std::uint32_t i = 1; i + 1 < face.corner_count; ++i) {
    const float* b = Corner(scene, face, i);
    const float* c = Corner(scene, face, i + 1);
    double u[3], v[3];
    for (int k = 0; k < 3; ++k) {
      u[k] = static_cast<double>(b[k]) - a[k];
      v[k] = static_cast<double>(c[k]) - a[k];
    }
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    area += 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  }
  return area;
}

std::vector<Organ> CollectOrgans(const ObjScene& scene) {
  std::vector<Organ> by_name(scene.organ_names.size());
  std::vector<std::map<std::int32_t, std::size_t>> material_use(scene.organ_names.size());
  // Indexes by face.organ directly, so every face's organ must lie inside organ_names.
  // material_use counts faces per material index, with -1 for faces that have no usemtl.
  for (std::size_t f = 0; f < scene.faces.size(); ++f) {
    const ObjFace& face = scene.faces[f];
    Organ& organ = by_name[static_cast<std::size_t>(face.organ)];
    organ.faces.push_back(f);
    organ.area += FaceArea(scene, face);
    ++material_use[static_cast<std::size_t>(face.organ)][face.material];
  }
  std::vector<Organ> organs;
  for (std::size_t o = 0; o < by_name.size(); ++o) {
    // Organs without faces are dropped; the rest keep the order of their index in organ_names.
    if (by_name[o].faces.empty()) continue;
    Organ organ = std::move(by_name[o]);
    organ.name = scene.organ_names[o];
    std::size_t most = 0;
    // The map runs in ascending material index, and only a strictly greater count replaces the
    // material, so ties go to the lowest index. For example, {-1:1, 0:1, 1:2} gives 1, while
    // {-1:2, 0:1} leaves material -1.
    for (const auto& [material, count] : material_use[o]) {
      if (count > most) {
        most = count;
        organ.material = material;
      }
    }
    // -1 counts as a material here, so faces with and without usemtl make an organ mixed.
    organ.mixed_materials = material_use[o].size() > 1;
    organs.push_back(std::move(organ));
  }
  return organs;
}

MaterialNumbers OrganMaterialNumbers(const Organ& organ, const ObjScene& scene,
                                     int material_parameter) {
  // The material parameter is one of the module's parameters, as many as an answer's.
  const bool counts = organ.material_always ||
                      (material_parameter >= 0 && material_parameter < MAX_ANSWER_PARAMETERS);
  // Without a material, or when the parameter is outside [0, MAX_ANSWER_PARAMETERS) for an organ
  // that is not material_always, the result is invalid and the name is never read.
  if (organ.material < 0 || !counts) return {};
  return ReadMaterialNumbers(scene.material_names[static_cast<std::size_t>(organ.material)]);
}

std::string UndefinedOrganMaterial(const ObjScene& scene, const std::vector<Organ>& organs,
                                   int material_parameter, int material_count) {
  // Skips organs whose names are not material numbers. The top is checked before the bottom, and
  // the first problem found is returned.
  for (const Organ& organ : organs) {
    const MaterialNumbers numbers = OrganMaterialNumbers(organ, scene, material_parameter);
    if (!numbers.valid) continue;
    std::string problem = MaterialNumberProblem("top", numbers.top, material_count);
    if (problem.empty()) problem = MaterialNumberProblem("bottom", numbers.bottom, material_count);
    if (!problem.empty()) return "organ '" + organ.name + "': " + problem;
  }
  return "";
}

}  // namespace lumvera
