// From OBJ organs to communication modules and data blocks.
#include "tools/lumvera_run/scene_modules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "text/number_text.h"

namespace lumvera {

namespace {

// Takes one to six decimal digits only, so atoi sees no sign or space and cannot pass 999999; "0"
// or "000" fails the final test.
bool ParsePositiveNumber(const std::string& text, int& value) {
  if (text.empty() || text.size() > 6) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  value = std::atoi(text.c_str());
  return value > 0;
}

// The face's corners are consecutive entries of scene.corners from first_corner, each an index
// into scene.vertices.
const float* Corner(const ObjScene& scene, const ObjFace& face, std::uint32_t i) {
  return scene.vertices[scene.corners[face.first_corner + i]].xyz;
}

}  // namespace

// Any failure returns a default, invalid MaterialNumbers, dropping a top already read: "1/2" gives
// top 1 and bottom 2, "3" gives top 3, while "1/", "/2" and "1/2/3" are invalid.
MaterialNumbers ReadMaterialNumbers(const std::string& name) {
  MaterialNumbers numbers;
  std::size_t slash = name.find('/');
  if (!ParsePositiveNumber(name.substr(0, slash), numbers.top)) return MaterialNumbers{};
  if (slash != std::string::npos && !ParsePositiveNumber(name.substr(slash + 1), numbers.bottom))
    return MaterialNumbers{};
  numbers.valid = true;
  return numbers;
}

// Sums the triangles (corner 0, i, i+1), each half the length of its edges' cross product, in
// double; a unit square gives 0.5 + 0.5 = 1, and fewer than three corners give 0.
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
  // Faces counted per material index for each organ, -1 included; face.organ must be a valid index
  // into organ_names.
  std::vector<std::map<std::int32_t, std::size_t>> material_use(scene.organ_names.size());
  for (std::size_t f = 0; f < scene.faces.size(); ++f) {
    const ObjFace& face = scene.faces[f];
    Organ& organ = by_name[static_cast<std::size_t>(face.organ)];
    organ.faces.push_back(f);
    organ.area += FaceArea(scene, face);
    ++material_use[static_cast<std::size_t>(face.organ)][face.material];
  }
  std::vector<Organ> organs;
  for (std::size_t o = 0; o < by_name.size(); ++o) {
    // Names without faces are dropped, so a result's index need not match its index in
    // organ_names.
    if (by_name[o].faces.empty()) continue;
    Organ organ = std::move(by_name[o]);
    organ.name = scene.organ_names[o];
    std::size_t most = 0;
    // The map runs in ascending material order and only a strictly larger count replaces, so a tie
    // goes to the smaller index: three faces of 2 and three of 5 give 2.
    for (const auto& [material, count] : material_use[o]) {
      if (count > most) {
        most = count;
        organ.material = material;
      }
    }
    organ.mixed_materials = material_use[o].size() > 1;
    organs.push_back(std::move(organ));
  }
  return organs;
}

void MakeOrganModules(const Organ& organ, const ObjScene& scene, int answer_parameters,
                      int material_parameter, CommModule modules[2]) {
  modules[0] = CommModule{};
  modules[1] = CommModule{};
  std::snprintf(modules[0].symbol, sizeof modules[0].symbol, "E");
  std::snprintf(modules[1].symbol, sizeof modules[1].symbol, "%s", ORGAN_MODULE_SYMBOL);
  // The "E" module gets answer_parameters slots marked set, at most MAX_MODULE_PARAMETERS of them.
  if (answer_parameters > MAX_MODULE_PARAMETERS) answer_parameters = MAX_MODULE_PARAMETERS;
  modules[0].parameter_count = answer_parameters;
  for (int i = 0; i < answer_parameters; ++i) modules[0].parameters[i].is_set = 1;

  // Each of these returns leaves the following module without parameters.
  if (organ.material < 0 || material_parameter < 0) return;
  MaterialNumbers numbers =
      ReadMaterialNumbers(scene.material_names[static_cast<std::size_t>(organ.material)]);
  if (!numbers.valid || material_parameter >= MAX_MODULE_PARAMETERS) return;
  // Slots before the material stay empty; the field reads only the material's slots.
  CommModule& following = modules[1];
  // With material_parameter 2 and the name "1/2", slots 2 and 3 hold 1 and 2 and parameter_count
  // is 4; "5" gives 5 in slot 2 and a count of 3.
  following.parameter_count = material_parameter + 1;
  following.parameters[material_parameter] = {static_cast<float>(numbers.top), 1};
  if (numbers.bottom > 0 && material_parameter + 1 < MAX_MODULE_PARAMETERS) {
    following.parameter_count = material_parameter + 2;
    following.parameters[material_parameter + 1] = {static_cast<float>(numbers.bottom), 1};
  }
}

void AppendFaceLines(const ObjScene& scene, const ObjFace& face, std::string& text) {
  // Each polygon after the first starts again at corner 0 and at the last corner of the
  // polygon before it, so the fans together are the fan of the whole face.
  std::uint32_t next = 1;
  char number[NUMBER_TEXT_SIZE];
  // Fewer than three corners write nothing; a 25-corner face gives corners 0 to 19, then 0 and 19
  // to 24.
  while (next + 1 < face.corner_count) {
    text += "polygon\n";
    std::uint32_t corners[DATA_BLOCK_POLYGON_VERTICES];
    int count = 0;
    corners[count++] = 0;
    while (count < DATA_BLOCK_POLYGON_VERTICES && next < face.corner_count)
      corners[count++] = next++;
    for (int i = 0; i < count; ++i) {
      const float* p = Corner(scene, face, corners[i]);
      for (int k = 0; k < 3; ++k) {
        // Nine digits give a float back exactly.
        text.append(number, WriteGeneral(number, static_cast<double>(p[k]), 9));
        text += k < 2 ? ' ' : '\n';
      }
    }
    if (next < face.corner_count) --next;  // the last corner also opens the next polygon
  }
}

MaterialNumbers OrganMaterialNumbers(const Organ& organ, const ObjScene& scene,
                                     int material_parameter) {
  // Unlike MakeOrganModules, material_always makes the organ's material count even when
  // material_parameter is -1 or out of range; a name that is not a number still gives an invalid
  // result.
  const bool counts = organ.material_always ||
                      (material_parameter >= 0 && material_parameter < MAX_MODULE_PARAMETERS);
  if (organ.material < 0 || !counts) return {};
  return ReadMaterialNumbers(scene.material_names[static_cast<std::size_t>(organ.material)]);
}

}  // namespace lumvera
