// Reads the direction of each "light source" line as Lumvera does.
#include "specification/light_source_check.h"

#include <cstdio>
#include <sstream>

#include "text/tokenizer.h"

namespace lumvera {

namespace {

std::string Vector(const float v[3]) {
  char text[96];
  std::snprintf(text, sizeof text, "%g %g %g", static_cast<double>(v[0]), static_cast<double>(v[1]),
                static_cast<double>(v[2]));
  return text;
}

}  // namespace

std::vector<SpecificationProblem> LowLightSources(const std::string& text) {
  std::vector<SpecificationProblem> problems;
  std::istringstream in(text);
  std::string line;
  int line_number = 0;
  // Every line is counted, comment lines and other directives included, so each problem's number
  // is the line's place in the whole text.
  while (std::getline(in, line)) {
    ++line_number;
    if (IsCommentLine(line.c_str())) continue;
    char* cursor = line.data();
    const char* name = NextToken(&cursor, NAME_SEPARATORS);
    if (name == nullptr || std::string(name) != "light source") continue;
    float direction[3] = {0, 0, 0};
    int read = 0;
    // Only the three direction numbers are read; the intensity after them is never looked at.
    for (; read < 3; ++read) {
      const char* token = NextToken(&cursor, SEPARATORS_A);
      if (token == nullptr) break;
      direction[read] = TokenToFloat(token);
    }
    // A source without its numbers is the field check's to name.
    if (read < 3 || (direction[0] == 0 && direction[1] == 0 && direction[2] == 0)) continue;
    // Any positive y passes: -0.5 0.2 0 is kept out of the problems because 0.2 > 0.
    if (direction[1] > 0) continue;
    // A y of exactly 0 picks the horizon text; any negative y picks the below-the-horizon text.
    const std::string what =
        direction[1] == 0
            ? "lies in the horizon, so its light travels along the ground and reaches a canopy "
              "only from the side"
            : "points below the horizon, so its light comes from below the ground and travels "
              "upwards";
    problems.push_back(
        {line_number, "light source: the direction " + Vector(direction) +
                          " (from the scene towards the light) " + what +
                          "; give the direction towards the light, as 0 1 0 for a sun straight "
                          "above"});
  }
  return problems;
}

}  // namespace lumvera
