// Numbers of a specification file that Lumvera would read as something other than they
// look: a decimal comma ("0,08" is 0 and 8 to it), a thousands separator ("100,000" is
// 100), or more numbers than the directive reads (the rest is silently ignored).
#pragma once

#include <string>
#include <vector>

#include "specification/directive_reading.h"

namespace lumvera {

// Every such line of text, the specification file's whole content, with what Lumvera
// would read instead; comment lines (as lumvera-run's copy leaves them out) are passed over.
// Each problem's text starts with the directive's name, as the field check's problems do.
std::vector<SpecificationProblem> MisreadNumbers(const std::string& text);

}  // namespace lumvera
