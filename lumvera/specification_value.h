// What a Specification holds behind the public header: the settings read
// from its lines.
#pragma once

#include "lumvera/lumvera.h"
#include "specification/light_specification.h"

namespace lumvera {

struct Specification::Value {
  LightSpecification spec;
};

}  // namespace lumvera
