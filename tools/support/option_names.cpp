// Finding the option meant by a mistyped one.
#include "tools/support/option_names.h"

#include <algorithm>

namespace {

std::size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string NearestOptionName(const std::string& name, const std::vector<std::string>& known) {
  std::string nearest;
  // One letter is too little to guess from.
  if (name.size() <= 2) return nearest;
  std::size_t best = 3;
  for (const std::string& candidate : known) {
    const std::size_t distance = candidate.compare(0, name.size(), name) == 0 && name.size() > 3
                                     ? 1
                                     : EditDistance(name, candidate);
    if (distance < best) {
      best = distance;
      nearest = candidate;
    }
  }
  return nearest;
}

std::string UnknownOptionMessage(const std::string& name, const std::vector<std::string>& known) {
  const std::string nearest = NearestOptionName(name, known);
  return "unknown option " + name + (nearest.empty() ? "" : "; did you mean " + nearest + "?");
}
