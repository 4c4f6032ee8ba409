// How far an organ's light can be trusted: an estimate of the standard error of its
// absorbed light, and one warning that names the organs with too few rays and the
// ray density that would do.
#pragma once

#include <string>
#include <vector>

#include "light/step_answers.h"
#include "model/settings.h"
#include "tools/scene_input/obj_organs.h"
#include "tools/scene_input/obj_reader.h"

namespace lumvera {

// Above this standard error (relative to the value) an organ's value means little.
constexpr double NOISE_LIMIT = 0.2;

struct NoiseEstimate {
  bool known = false;   // false when no light came back, so there is nothing to go by
  double relative = 0;  // standard error over the value: 0.05 is 5 %
};

// The fraction of the light striking it that each spectrum sample's more absorbing
// side of the organ keeps, with the materials the field gives the organ under the
// settings.
std::vector<double> OrganAbsorptance(const Organ& organ, const ObjScene& scene,
                                     const FieldSettings& settings);

// An answer's light summed over the spectrum samples (with several runs, the means), and
// the variance of that sum.
struct LightVariance {
  double light = 0;
  double variance = 0;
  bool absorbs = false;  // a side of the organ keeps some of the light of some sample
};

// One run: a side that keeps a of what strikes it books a x the ray's weight, so
// sample k's light has a variance of about a_k x light_k / density. Several runs: the
// runs' deviation of each sample over sqrt(runs - 1).
LightVariance AnswerVariance(const AnswerSlots& answer, int samples, int runs, double density,
                             const std::vector<double>& absorptance);

// The standard error relative to the light; unknown when no light came back to an organ
// that could absorb some.
NoiseEstimate NoiseOf(const LightVariance& light);

NoiseEstimate EstimateNoise(const AnswerSlots& answer, int samples, int runs, double density,
                            const std::vector<double>& absorptance);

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
