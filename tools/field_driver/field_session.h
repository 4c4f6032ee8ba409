// Driving Lumvera through the master half of the communication library: starting it,
// sending the organs step by step, reading the answers, closing it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/scene_input/obj_organs.h"
#include "tools/scene_input/obj_reader.h"
#include "tools/scene_input/organ_answer.h"

namespace lumvera {

struct SessionSettings {
  std::string environment_path;  // in the current (private) directory
  int steps = 1;
  int answer_parameters = 1;
  int material_parameter = -1;
  int timeout_seconds = 0;  // per step; 0 for none
  // Called once the field has been started (or could not be), before the first step.
  std::function<void()> field_started;
};

// Called after every step with its number (from 1) and its seconds.
using StepReport = std::function<void(int step, double seconds)>;

// Starts the field of the environment file (the current directory must be the private
// working directory), runs the steps, and closes the field. answers get, per organ, the
// last answer of the last step under that organ's module index. False with a message
// when the field cannot be started or ends before it has answered.
bool RunFieldSession(const SessionSettings& settings, const ObjScene& scene,
                     const std::vector<Organ>& organs, const StepReport& report,
                     std::vector<OrganAnswer>& answers, std::string& error);

}  // namespace lumvera
