// Light sources that cannot light a canopy from above: the vector of a "light source" line
// points from the scene towards the light, so one whose y (up) is 0 or below shines along
// the ground or up from below, which is the sign of a direction written the wrong way round.
#pragma once

#include <string>
#include <vector>

#include "specification/directive_reading.h"

namespace lumvera {

// Every such "light source" line of text, the specification file's whole content, with
// what its light would do; comment lines are passed over.
std::vector<SpecificationProblem> LowLightSources(const std::string& text);

}  // namespace lumvera
