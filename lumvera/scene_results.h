// A library step's results: each organ's answer at full precision from its
// group of queries, the light per area, each triangle's light, and the
// step's light balance and sunlit shares.
#pragma once

#include <vector>

#include "light/light_scene.h"
#include "light/step_answers.h"
#include "lumvera/lumvera.h"
#include "lumvera/scene_organs.h"

namespace lumvera {

// The result's organ rows, areas and triangles, every organ's light unknown
// (NaN) until its answer comes.
LightResult EmptyResult(const std::vector<SceneOrgan>& organs, const FieldSettings& settings);

// An organ's answer into its row: the group of an organ is its module.
void TakeOrganAnswer(const GroupAnswer& answer, const LightScene& scene, LightResult& result);

// Adds each queried triangle's light of the run just done to its sums (queries
// x samples, made on the first run): what primitive_light is the mean of.
void AddRunLight(const LightScene& scene, std::vector<double>& sums);

// What the step gives besides the answers: the light per area (for answers
// that are already means over an organ's surface, the answers), each
// organ's noise, each triangle's light (its run sums over the runs), the
// balance and, under a beam, each organ's sunlit share; and the step's rays
// and interactions.
void FinishResult(const std::vector<SceneOrgan>& organs, bool answers_per_area,
                  const std::vector<double>& run_sums, LightScene& scene, LightResult& result);

}  // namespace lumvera
