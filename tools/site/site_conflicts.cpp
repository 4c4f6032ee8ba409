// The light lines of a specification file that --site replaces.
#include "tools/site/site_conflicts.h"

#include <algorithm>
#include <utility>

#include "specification/directive_table.h"

namespace lumvera {

std::vector<std::string> SiteConflicts(const std::string& path, const SpecificationCheck& check) {
  std::vector<std::pair<int, const char*>> found;
  for (const char* keyword : {"light source", "sky file", "rays from objects"}) {
    // directive_lines is indexed by FindDirective's result, and a line of 0 means the file lacks
    // that directive.
    const int line = check.directive_lines[FindDirective(keyword)];
    if (line != 0) found.emplace_back(line, keyword);
  }
  // Sorting the pairs orders them by line number, so the messages follow the file from top to
  // bottom.
  std::sort(found.begin(), found.end());
  std::vector<std::string> messages;
  for (const auto& [line, keyword] : found)
    messages.push_back(path + ": line " + std::to_string(line) + ": \"" + keyword +
                       "\" cannot be used with --site, which lights the sun and the sky of every "
                       "moment itself; leave it out of the file");
  return messages;
}

}  // namespace lumvera
