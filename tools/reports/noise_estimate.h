// How far an organ's light can be trusted: the absorptance its noise estimate
// (light/answer_noise.h) goes by, and one warning that names the organs with too
// few rays and the ray density that would do.
#pragma once

#include <string>
#include <vector>

#include "light/answer_noise.h"
#include "model/settings.h"
#include "tools/scene_input/obj_organs.h"
#include "tools/scene_input/obj_reader.h"

namespace lumvera {

// Above this standard error (relative to the value) an organ's value means little.
constexpr double NOISE_LIMIT = 0.2;

// The fraction of the light striking it that each spectrum sample's more absorbing
// side of the organ keeps, with the materials the field gives the organ under the
// settings.
std::vector<double> OrganAbsorptance(const Organ& organ, const ObjScene& scene,
                                     const FieldSettings& settings);

struct NoisyOrgan {
  std::string name;
  NoiseEstimate noise;
  double area = 0;
};

// "" when every organ is within NOISE_LIMIT; otherwise one line naming the first few
// noisy organs (unknown noise counts as noisy when the organ could absorb light) and
// the ray density that would bring them all within the limit, an organ without light
// being taken as unshaded (light unshaded_leaf per unit area).
std::string FewRaysWarning(const std::vector<NoisyOrgan>& organs, double density,
                           double unshaded_leaf);

}  // namespace lumvera
