// Finding the option meant by a mistyped one.
#include "tools/support/option_names.h"

#include <algorithm>

#include "text/edit_distance.h"

namespace lumvera {

std::string NearestOptionName(const std::string& name, const std::vector<std::string>& known) {
  std::string nearest;
  // One letter is too little to guess from.
  if (name.size() <= 2) return nearest;
  std::size_t best = 3;
  for (const std::string& candidate : known) {
    // A name of four or more characters that begins a known name scores 1. For example "--ou"
    // finds "--output" even though the two are four edits apart.
    const std::size_t distance = candidate.compare(0, name.size(), name) == 0 && name.size() > 3
                                     ? 1
                                     : EditDistance(name, candidate);
    // best starts at 3, so only candidates within two edits, or prefix matches, are taken. Because
    // the comparison is strict, the first of several equally near names wins.
    if (distance < best) {
      best = distance;
      nearest = candidate;
    }
  }
  return nearest;
}

std::string UnknownOptionMessage(const std::string& name, const std::vector<std::string>& known) {
  const std::string nearest = NearestOptionName(name, known);
  // With no near name, the message is just "unknown option NAME".
  return "unknown option " + name + (nearest.empty() ? "" : "; did you mean " + nearest + "?");
}

}  // namespace lumvera
