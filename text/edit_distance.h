// How far apart two names are, for guessing the name a mistyped one meant.
#pragma once

#include <cstddef>
#include <string>

namespace lumvera {

// The Levenshtein distance: insertions, deletions and substitutions of one
// character each.
std::size_t EditDistance(const std::string& a, const std::string& b);

}  // namespace lumvera
