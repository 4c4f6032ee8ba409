// The ground --ground lays under the canopy: one quad over the whole domain,
// just above its bottom face, an organ of its own so that the table gives the
// light that reaches the soil.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "specification/scene_domain.h"
#include "tools/scene_input/obj_organs.h"
#include "tools/scene_input/obj_reader.h"

namespace lumvera {

// The organ's name in the table.
inline constexpr const char* GROUND_ORGAN = "ground";

struct GroundOption {
  bool given = false;
  // A black ground by default: its row is then all the light that reaches the
  // soil, none of it sent back into the canopy.
  double reflectance = 0;
};

// Reads the value of "--ground REFLECTANCE": a number from 0 to 1. False with a
// message.
bool ReadGroundReflectance(const std::string& text, GroundOption& ground, std::string& error);

// The quad's corners, x y z each, counter-clockwise seen from above: the
// domain's x and z range, lifted off the bottom face by a ten-thousandth of
// the domain's height so that it lies inside.
std::array<float, 12> GroundCorners(const Domain& domain);

// The "material" directive of the ground, one line per spectrum sample: its
// reflectance, no transmittance. It takes the table entry after the
// material_count the specification file filled (entries 0 and 1 are the
// leaf's), which modules number one higher.
std::string GroundMaterialLines(const GroundOption& ground, int samples);
inline int GroundMaterialNumber(int material_count) { return material_count + 1; }

// Adds the ground to the scene as its last organ, of material number material (as modules
// number them), over the domain. False with a message when an organ is named "ground"
// already: its row could not be told from the ground's.
bool AddGroundOrgan(const Domain& domain, int material, ObjScene& scene, std::vector<Organ>& organs,
                    std::string& error);

}  // namespace lumvera
