// Finding the option meant by a mistyped one.
#include "tools/support/option_names.h"

#include <algorithm>
#include <sstream>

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

bool IsOptionName(const std::string& word) {
  return word.size() >= 2 && word[0] == '-' && word[1] != '-' ? word.size() == 2
                                                              : word.size() > 2 && word[1] == '-';
}

}  // namespace

std::vector<std::string> OptionNamesInUsage(const char* usage) {
  std::vector<std::string> names;
  std::istringstream lines(usage);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.compare(0, 3, "  -") != 0) continue;
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      const bool more = !word.empty() && word.back() == ',';
      if (more) word.pop_back();
      if (IsOptionName(word) && std::find(names.begin(), names.end(), word) == names.end())
        names.push_back(word);
      if (!more) {
        // The option's value may stand between it and a ", " that names it again.
        if (!(words >> word) || word.back() != ',') break;
        if (!(words >> word)) break;
        if (IsOptionName(word) && std::find(names.begin(), names.end(), word) == names.end())
          names.push_back(word);
        break;
      }
    }
  }
  return names;
}

std::string NearestOptionName(const std::string& name, const std::vector<std::string>& known) {
  std::string nearest;
  // One letter is too little to guess from.
  if (name.size() <= 2) return nearest;
  std::size_t best = 3;
  for (const std::string& candidate : known) {
    const std::size_t distance =
        candidate.compare(0, name.size(), name) == 0 && name.size() > 3 ? 1
                                                                        : EditDistance(name, candidate);
    if (distance < best) {
      best = distance;
      nearest = candidate;
    }
  }
  return nearest;
}

std::string UnknownOptionMessage(const std::string& name, const char* usage) {
  const std::string nearest = NearestOptionName(name, OptionNamesInUsage(usage));
  return "unknown option " + name + (nearest.empty() ? "" : "; did you mean " + nearest + "?");
}
