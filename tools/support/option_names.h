// Finding the option meant by a mistyped one among the names of a tool's option table.
#pragma once

#include <string>
#include <vector>

namespace lumvera {

// The known name nearest to name by edit distance, when it is within two edits or starts
// with name (an unfinished option); "" when none is near enough to be meant, and for a
// name of one letter.
std::string NearestOptionName(const std::string& name, const std::vector<std::string>& known);

// "unknown option NAME", with "; did you mean --site?" when a known name is near.
std::string UnknownOptionMessage(const std::string& name, const std::vector<std::string>& known);

}  // namespace lumvera
