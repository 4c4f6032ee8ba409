// The checks of the specification file before Lumvera starts, and the domain that
// lumvera-run chooses when the file has none.
#include "tools/lumvera_run/run_specification.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "specification/directive_table.h"
#include "specification/light_sources.h"
#include "tools/lumvera_run/domain_check.h"
#include "tools/lumvera_run/field_settings_reader.h"

namespace lumvera {

namespace {

bool Given(const SpecificationCheck& check, const char* keyword) {
  return check.directive_lines[FindDirective(keyword)] != 0;
}

std::size_t TriangleCount(const ObjScene& scene) {
  std::size_t triangles = 0;
  for (const ObjFace& face : scene.faces)
    triangles += face.corner_count > 2 ? face.corner_count - 2 : 0;
  return triangles;
}

}  // namespace

bool ReadRunSpecification(const std::string& path, LightSpecification& spec, SkyTable& sky,
                          std::vector<std::string>& messages) {
  std::string error;
  if (!ReadFieldSettings(path, spec, error)) {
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

bool FitDomainToScene(const std::string& scene_path, LightSpecification& spec,
                      const ObjScene& scene, const std::vector<Organ>& organs,
                      std::string& appended, std::vector<std::string>& messages) {
  const SpecificationCheck& check = spec.check;
  std::vector<Box> obstacles;
  std::string error;
  if (!check.obstacles.empty() && !ReadObstacleBoxes(check.obstacles, obstacles, error)) {
    messages.push_back(error);
    return false;
  }
  Box everything = SceneBox(scene);
  for (const Box& box : obstacles) AddToBox(everything, box);
  const Domain domain = DomainFromSpecification(spec);

  if (!Given(check, "domain size") && !Given(check, "position")) {
    Domain derived = DerivedDomain(everything, TriangleCount(scene));
    const bool grid_given = Given(check, "grid size");
    if (grid_given) {
      for (int c = 0; c < 3; ++c) derived.cells[c] = domain.cells[c];
    }
    appended = DomainSizeText(derived) + "\n" + PositionText(derived) + "\n";
    if (!grid_given) appended += GridSizeText(derived) + "\n";
    for (int c = 0; c < 3; ++c) {
      spec.domain_size[c] = derived.size[c];
      spec.position[c] = derived.position[c];
      spec.grid_size[c] = derived.cells[c];
    }
    messages.push_back("the specification file gives no domain; around " + scene_path +
                       (obstacles.empty() ? "" : " and its obstacles") + " lumvera-run uses " +
                       DomainSizeText(derived) + ", " + PositionText(derived) +
                       (grid_given ? "" : " and " + GridSizeText(derived)));
    return true;
  }

  const std::string outside = FirstOutside(scene, organs, check.obstacles, obstacles, domain);
  if (outside.empty()) return true;
  const Domain holding = HoldingDomain(domain, everything);
  messages.push_back(outside + "; " + DomainSizeText(holding) + " and " + PositionText(holding) +
                     " would hold everything");
  return false;
}

std::string ThreadsLine(int threads, bool threads_given, const SpecificationCheck& check) {
  if (!threads_given && Given(check, "threads")) return "";
  return "threads: " + std::to_string(threads) + "\n";
}

std::vector<std::string> SiteConflicts(const std::string& path, const SpecificationCheck& check) {
  std::vector<std::pair<int, const char*>> found;
  for (const char* keyword : {"light source", "sky file", "rays from objects"}) {
    const int line = check.directive_lines[FindDirective(keyword)];
    if (line != 0) found.emplace_back(line, keyword);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> messages;
  for (const auto& [line, keyword] : found)
    messages.push_back(path + ": line " + std::to_string(line) + ": \"" + keyword +
                       "\" cannot be used with --site, which lights the sun and the sky of every "
                       "moment itself; leave it out of the file");
  return messages;
}

}  // namespace lumvera
