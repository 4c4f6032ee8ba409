// The checks of the specification file before Lumvera starts, and the threads the
// field's copy asks for.
#include "tools/lumvera_run/run_specification.h"

#include "specification/directive_table.h"
#include "specification/light_sources.h"
#include "specification/sky_file_check.h"

namespace lumvera {

namespace {

bool Given(const SpecificationCheck& check, const char* keyword) {
  return check.directive_lines[FindDirective(keyword)] != 0;
}

}  // namespace

bool ReadRunSpecification(const std::string& path, LightSpecification& spec, SkyTable& sky,
                          std::vector<std::string>& messages) {
  std::string error;
  if (!ReadLightSpecificationFile(path, spec, error)) {
    messages.push_back(error);
    return false;
  }
  const SpecificationCheck& check = spec.check;
  for (const SpecificationProblem& problem : check.problems)
    messages.push_back(path + ": line " + std::to_string(problem.line) + ": " + problem.text);
  if (!check.problems.empty()) {
    messages.push_back(
        "Lumvera is not started; docs/specification-file.md describes every directive");
    return false;
  }
  if (!SkyFileReadable(check, sky, error)) {
    messages.push_back(error);
    return false;
  }
  // The sources as the field traces them: unit directions (the way the light
  // travels) and shares of the rays. Every figure of a source (its height, the
  // unshaded leaf, the profile's beams) is the traced light's.
  PrepareLightSources(spec.settings, {});
  return true;
}

std::string ThreadsLine(int threads, bool threads_given, const SpecificationCheck& check) {
  if (!threads_given && Given(check, "threads")) return "";
  return "threads: " + std::to_string(threads) + "\n";
}

}  // namespace lumvera
