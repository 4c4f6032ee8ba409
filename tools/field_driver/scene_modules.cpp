// From OBJ organs to communication modules and data blocks.
#include "tools/field_driver/scene_modules.h"

#include <cstdio>

#include "text/number_text.h"

namespace lumvera {

namespace {

const float* Corner(const ObjScene& scene, const ObjFace& face, std::uint32_t i) {
  return scene.vertices[scene.corners[face.first_corner + i]].xyz;
}

}  // namespace

void MakeOrganModules(const Organ& organ, const ObjScene& scene, int answer_parameters,
                      int material_parameter, CommModule modules[2]) {
  modules[0] = CommModule{};
  modules[1] = CommModule{};
  std::snprintf(modules[0].symbol, sizeof modules[0].symbol, "E");
  std::snprintf(modules[1].symbol, sizeof modules[1].symbol, "%s", ORGAN_MODULE_SYMBOL);
  if (answer_parameters > MAX_MODULE_PARAMETERS) answer_parameters = MAX_MODULE_PARAMETERS;
  modules[0].parameter_count = answer_parameters;
  for (int i = 0; i < answer_parameters; ++i) modules[0].parameters[i].is_set = 1;

  if (organ.material < 0 || material_parameter < 0) return;
  MaterialNumbers numbers =
      ReadMaterialNumbers(scene.material_names[static_cast<std::size_t>(organ.material)]);
  if (!numbers.valid || material_parameter >= MAX_MODULE_PARAMETERS) return;
  // Slots before the material stay empty; the field reads only the material's slots.
  CommModule& following = modules[1];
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

}  // namespace lumvera
