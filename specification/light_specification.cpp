// Reading a specification into a value, and putting a value into a scene.
#include "specification/light_specification.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include "geometry/grid.h"
#include "geometry/primitive_file.h"
#include "light/light_scene.h"
#include "specification/light_sources.h"
#include "specification/specification_stream.h"

namespace lumvera {

namespace {

LightSpecification FromScene(const LightScene& scene, SpecificationCheck check) {
  LightSpecification spec = {};
  spec.settings = scene.settings;
  for (int c = 0; c < 3; ++c) {
    spec.grid_size[c] = scene.grid.grid_size[c];
    spec.domain_size[c] = scene.grid.domain_size[c];
    spec.position[c] = scene.grid.position[c];
  }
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
  SetDefaultSettings(*scratch);
  SpecificationCheck check;
  CheckSpecificationStream(*scratch, file, check);
  return FromScene(*scratch, std::move(check));
}

LightSpecification LightSpecificationFromText(const std::string& text) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    auto scratch = std::make_unique<LightScene>();
    SetDefaultSettings(*scratch);
    SpecificationCheck check;
    check.problems.push_back({0, "cannot make a temporary file to read the text from"});
    return FromScene(*scratch, std::move(check));
  }
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  LightSpecification spec = ReadLightSpecification(file);
  std::fclose(file);
  return spec;
}

bool ReadLightSpecificationFile(const std::string& path, LightSpecification& out,
                                std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    error = "cannot open the specification file " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  out = ReadLightSpecification(file);
  std::fclose(file);
  return true;
}

Status ApplyLightSpecification(const LightSpecification& spec, LightScene& scene) {
  scene.settings = spec.settings;
  scene.settings.sky_loaded = false;
  for (int c = 0; c < 3; ++c) {
    scene.grid.grid_size[c] = spec.grid_size[c];
    scene.grid.domain_size[c] = spec.domain_size[c];
    scene.grid.position[c] = spec.position[c];
  }
  if (spec.seeded) SeedScene(scene, spec.seed);
  FreeSkyTable(scene.sky);
  if (!spec.check.sky_file.empty() &&
      ReadSkyFile(scene.sky, spec.check.sky_file.c_str(), scene.messages))
    scene.settings.sky_loaded = true;
  FreePrimitiveList(scene.file_primitives);
  if (!ResetPrimitiveList(scene.field_primitives))
    return Failure(StatusCode::OUT_OF_MEMORY, "Not enough memory for array of primitives!");
  if (!spec.check.obstacles.empty()) {
    PrimitiveTarget target = {&scene.settings, &scene.file_primitives, &scene.field_primitives, {},
                              scene.messages,  scene.preprocess};
    ReadPrimitiveFile(spec.check.obstacles.c_str(), 1, target);
    if (!target.status.ok()) return target.status;
  }
  PrepareGrid(scene.grid);
  PrepareLightSources(scene.settings, scene.messages);
  return {};
}

}  // namespace lumvera
