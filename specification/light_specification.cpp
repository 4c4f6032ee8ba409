// Reading a specification into a value, and putting a value into a scene.
#include "specification/light_specification.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "geometry/grid.h"
#include "geometry/primitive_file.h"
#include "light/light_scene.h"
#include "specification/light_source_check.h"
#include "specification/light_sources.h"
#include "specification/number_reading_check.h"
#include "specification/specification_stream.h"

namespace lumvera {

namespace {

// Only the settings record, the three grid vectors and the seed are copied; base_directory stays
// empty and the check is moved in whole.
LightSpecification FromScene(const LightScene& scene, SpecificationCheck check) {
  LightSpecification spec = {};
  spec.settings = scene.settings;
  for (int c = 0; c < 3; ++c) {
    spec.grid_size[c] = scene.grid.grid_size[c];
    spec.domain_size[c] = scene.grid.domain_size[c];
    spec.position[c] = scene.grid.position[c];
  }
  // A seed is carried only when reading left the scene's generator initialised, so
  // ApplyLightSpecification reseeds only in that case.
  spec.seeded = scene.random.initialized;
  spec.seed = static_cast<std::int32_t>(scene.seed);
  spec.check = std::move(check);
  return spec;
}

}  // namespace

LightSpecification ReadLightSpecification(std::FILE* file) {
  // A scene of its own takes the directives, so that the reading touches no
  // scene in use; the value is copied out of it.
  auto scratch = std::make_unique<LightScene>();
  // Defaults go in first, so a setting the file never names keeps its table value.
  SetDefaultSettings(*scratch);
  SpecificationCheck check;
  // Problems are gathered into check; nothing is printed to the scratch scene.
  CheckSpecificationStream(*scratch, file, check);
  return FromScene(*scratch, std::move(check));
}

namespace {

// The checks of the text as lumvera-run gives it to Lumvera, beside those of
// its reading, in the order of their lines.
void CheckText(const std::string& text, SpecificationCheck& check) {
  // These problems are appended after the ones found while reading the directives.
  for (std::vector<SpecificationProblem> more : {MisreadNumbers(text), LowLightSources(text)}) {
    for (SpecificationProblem& problem : more) check.problems.push_back(std::move(problem));
  }
  // The sort is stable, so problems on one line keep their order: reading first, then misread
  // numbers, then light sources. A line-0 problem sorts before all others.
  std::stable_sort(
      check.problems.begin(), check.problems.end(),
      [](const SpecificationProblem& a, const SpecificationProblem& b) { return a.line < b.line; });
}

LightSpecification ReadText(const std::string& text) {
  // Writing the text to a temporary file lets the one stream reader serve both the file and text
  // cases.
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    auto scratch = std::make_unique<LightScene>();
    SetDefaultSettings(*scratch);
    SpecificationCheck check;
    // Without a temporary file the result is the default specification with this single line-0
    // problem.
    check.problems.push_back({0, "cannot make a temporary file to read the text from"});
    return FromScene(*scratch, std::move(check));
  }
  std::fwrite(text.data(), 1, text.size(), file);
  // After the write the position is at the end of the file, so without this rewind the reader
  // would find no lines.
  std::rewind(file);
  LightSpecification spec = ReadLightSpecification(file);
  std::fclose(file);
  return spec;
}

}  // namespace

LightSpecification LightSpecificationFromText(const std::string& text,
                                              const std::string& base_directory) {
  LightSpecification spec = ReadText(text);
  // The text checks run even when ReadText could not make its file, so their problems still reach
  // the caller.
  CheckText(text, spec.check);
  spec.base_directory = base_directory;
  return spec;
}

bool ReadLightSpecificationFile(const std::string& path, LightSpecification& out,
                                std::string& error) {
  // Binary mode hands the bytes to the checks unchanged, so their line counting sees the file as
  // written.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open the specification file " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  // No base directory is passed, so the files it names resolve against the working directory.
  out = LightSpecificationFromText(text.str());
  return true;
}

std::string ResolvedPath(const LightSpecification& spec, const std::string& name) {
  // Example: base "runs" and name "sky.dat" give runs/sky.dat, joined with the platform's
  // separator; "/data/sky.dat" comes back unchanged.
  if (spec.base_directory.empty() || name.empty()) return name;
  const std::filesystem::path path(name);
  if (path.is_absolute()) return name;
  return (std::filesystem::path(spec.base_directory) / path).string();
}

Status ApplyLightSpecification(const LightSpecification& spec, LightScene& scene) {
  // The settings are copied fresh from the value on every call, so PrepareLightSources below never
  // normalises an already prepared copy twice.
  scene.settings = spec.settings;
  // The flag starts false and becomes true only after a sky file has actually been read.
  scene.settings.sky_loaded = false;
  for (int c = 0; c < 3; ++c) {
    scene.grid.grid_size[c] = spec.grid_size[c];
    scene.grid.domain_size[c] = spec.domain_size[c];
    scene.grid.position[c] = spec.position[c];
  }
  if (spec.seeded) SeedScene(scene, spec.seed);
  // The previous sky is dropped first, so a specification that names no sky leaves the scene
  // without one.
  FreeSkyTable(scene.sky);
  if (!spec.check.sky_file.empty()) {
    const std::string sky_file = ResolvedPath(spec, spec.check.sky_file);
    if (!ReadSkyFile(scene.sky, sky_file.c_str(), scene.messages))
      return Failure(StatusCode::NOT_FOUND, "the sky file " + sky_file +
                                                " cannot be read; Lumvera would light the scene "
                                                "without it");
    scene.settings.sky_loaded = true;
  }
  // Both primitive lists are emptied, so obstacles from an earlier scene do not remain.
  FreePrimitiveList(scene.file_primitives);
  if (!ResetPrimitiveList(scene.field_primitives))
    return Failure(StatusCode::OUT_OF_MEMORY, "Not enough memory for array of primitives!");
  if (!spec.check.obstacles.empty()) {
    const std::string obstacles = ResolvedPath(spec, spec.check.obstacles);
    PrimitiveTarget target = {&scene.settings, &scene.file_primitives, &scene.field_primitives, {},
                              scene.messages,  scene.preprocess};
    const bool read = ReadPrimitiveFile(obstacles.c_str(), 1, target) != 0;
    // A failure recorded by the reading itself, such as running out of memory, is returned before
    // the plain NOT_FOUND below.
    if (!target.status.ok()) return target.status;
    if (!read)
      return Failure(StatusCode::NOT_FOUND, "the obstacle file " + obstacles +
                                                " cannot be read; Lumvera would light the scene "
                                                "without its obstacles");
  }
  // The grid and the light sources are prepared only after every setting and obstacle is in place.
  PrepareGrid(scene.grid);
  PrepareLightSources(scene.settings, scene.messages);
  return {};
}

}  // namespace lumvera
