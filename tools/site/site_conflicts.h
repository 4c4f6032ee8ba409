// The lines of a specification file that a run at a place cannot keep: --site gives
// every moment its own sun and sky.
#pragma once

#include <string>
#include <vector>

#include "specification/directive_reading.h"

namespace lumvera {

// The file's "light source", "sky file" and "rays from objects" lines. One message per
// directive, in the order of their lines; none when the file has none.
std::vector<std::string> SiteConflicts(const std::string& path, const SpecificationCheck& check);

}  // namespace lumvera
