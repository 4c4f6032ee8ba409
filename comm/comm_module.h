// The records in which a communication module, the module after it and the
// turtle state reach a field process.
#pragma once

#include <cstdint>

namespace lumvera {

constexpr int MAX_MODULE_PARAMETERS = 20;

struct ModuleParameter {
  float value;
  std::uint8_t is_set;  // 0 when the slot was written empty, as the first of E(,3)
};

struct CommModule {
  char symbol[3];  // one character, or two after '~' or '@'; empty: no module
  std::int32_t parameter_count;
  ModuleParameter parameters[MAX_MODULE_PARAMETERS];
};

// Element 0 is the communication module, element 1 the module following it.
using ModulePair = CommModule[2];

// Each item is followed by the number of values the master sends for it (0 to 3).
struct TurtleState {
  float position[3];
  std::int32_t position_count;
  float heading[3];
  std::int32_t heading_count;
  float left[3];
  std::int32_t left_count;
  float up[3];
  std::int32_t up_count;
  float line_width;
  std::int32_t line_width_count;
  float scale_factor;
  std::int32_t scale_factor_count;
};

}  // namespace lumvera
