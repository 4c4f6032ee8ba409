// An OBJ canopy as a scene of the light library: its organs, each a polygon per
// face, with the material numbers lumvera-run's modules give the field.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lumvera/lumvera.h"
#include "tools/scene_input/obj_organs.h"
#include "tools/scene_input/obj_reader.h"

namespace lumvera {

// A scene of the organs under the light model; material_parameter is the
// light model's zero-based "material parameter" (-1 for none), through
// which alone the numbers of "usemtl N/M" reach the field.
lumvera::Status MakeLibraryScene(const ObjScene& obj, const std::vector<Organ>& organs,
                                 const lumvera::Specification& spec,
                                 const lumvera::SceneOptions& options,
                                 std::unique_ptr<lumvera::Scene>& scene);

}  // namespace lumvera
