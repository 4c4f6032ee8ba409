// A caller's light for a library scene: checked, then applied.
#include "lumvera/scene_light.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "light/sky.h"
#include "specification/light_sources.h"

namespace lumvera {

namespace {

// A source as a "light source" line, with the digits that keep a float: the
// field reads the same numbers from lumvera-run's copy of the file.
std::string SourceLine(const ParallelLight& source) {
  char line[160];
  std::snprintf(line, sizeof line, "light source: %.9g %.9g %.9g %.9g\n", source.towards[0],
                source.towards[1], source.towards[2], source.intensity);
  return line;
}

Status CheckSources(const SceneLight& light, CheckedLight& checked) {
  if (light.sources.size() > static_cast<std::size_t>(MAX_LIGHT_SOURCES))
    return Failure(StatusCode::BAD_INPUT, "at most " + std::to_string(MAX_LIGHT_SOURCES) +
                                              " light sources, not " +
                                              std::to_string(light.sources.size()));
  for (const ParallelLight& source : light.sources) checked.source_lines += SourceLine(source);
  // The lines are checked as a specification's are, so that a direction and
  // an intensity mean here what they mean in a file.
  const LightSpecification sources = LightSpecificationFromText(checked.source_lines);
  for (std::size_t i = 0; i < light.sources.size(); ++i) {
    const ParallelLight& source = light.sources[i];
    if (!std::isfinite(source.towards[0]) || !std::isfinite(source.towards[1]) ||
        !std::isfinite(source.towards[2]) || !std::isfinite(source.intensity))
      return Failure(StatusCode::BAD_INPUT,
                     "light source " + std::to_string(i + 1) + ": a number is not finite");
  }
  if (!sources.check.problems.empty()) {
    // The problem names its directive first; here the source's number says it.
    const SpecificationProblem& problem = sources.check.problems.front();
    const std::string directive = "light source: ";
    const std::string text = problem.text.rfind(directive, 0) == 0
                                 ? problem.text.substr(directive.size())
                                 : problem.text;
    return Failure(StatusCode::BAD_INPUT,
                   "light source " + std::to_string(problem.line) + ": " + text);
  }
  return {};
}

// A sky is a text when it holds a line end; otherwise the path of its file.
Status CheckSky(const SceneLight& light, const LightSpecification& model, CheckedLight& checked) {
  if (light.sky.empty()) return {};
  const bool text = light.sky.find('\n') != std::string::npos;
  if (text) {
    checked.sky_text = light.sky;
    checked.sky_name = light.sky_name.empty() ? "given as text" : light.sky_name;
  } else {
    const std::string path = ResolvedPath(model, light.sky);
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    if (file) contents << file.rdbuf();
    if (!file || !(file.good() || file.eof()))
      return Failure(StatusCode::NOT_FOUND, "the sky file " + path + " cannot be read");
    checked.sky_text = contents.str();
    checked.sky_name = path;
  }
  SkyTable table = {};
  const bool read = ReadSkyText(table, checked.sky_text, checked.sky_name.c_str(), {});
  FreeSkyTable(table);
  if (!read)
    return Failure(text ? StatusCode::BAD_INPUT : StatusCode::NOT_FOUND,
                   "the sky table " + checked.sky_name + " cannot be read");
  return {};
}

}  // namespace

Status CheckSceneLight(const SceneLight& light, const LightSpecification& model,
                       CheckedLight& checked) {
  checked = CheckedLight{};
  const Status sources = CheckSources(light, checked);
  return sources.ok() ? CheckSky(light, model, checked) : sources;
}

Status ApplySceneLight(const CheckedLight& light, LightScene& scene) {
  const LightSpecification sources = LightSpecificationFromText(light.source_lines);
  FieldSettings& settings = scene.settings;
  settings.light_source_count = sources.settings.light_source_count;
  for (int i = 0; i < settings.light_source_count; ++i)
    settings.light_sources[i] = sources.settings.light_sources[i];
  PrepareLightSources(settings, scene.messages);
  FreeSkyTable(scene.sky);
  settings.sky_loaded = false;
  if (light.sky_text.empty()) return {};
  if (!ReadSkyText(scene.sky, light.sky_text, light.sky_name.c_str(), scene.messages))
    return Failure(StatusCode::BAD_INPUT, "the sky table " + light.sky_name + " cannot be read");
  settings.sky_loaded = true;
  return {};
}

}  // namespace lumvera
