// Files that lumvera-run writes after the field's work: a path that cannot be written is
// caught before the field starts, not after a long run.
#pragma once

#include <string>

namespace lumvera {

// "" when a file can be made at path: its directory exists and may be written, and path is
// no directory. Otherwise what stands in the way, naming the option ("--svg").
std::string OutputPathProblem(const std::string& option, const std::string& path);

}  // namespace lumvera
