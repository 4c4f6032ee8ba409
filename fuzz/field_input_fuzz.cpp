// Fuzz target: what a master sends, read step after step by the library's
// module loop with the field's query collection behind it: module lines,
// turtle lines, data blocks and Control lines on a pipes link whose input is
// the fuzz data, answers going to /dev/null. Then the scene the master built
// is lit once by vertical rays at the default intensity: the master's own
// numbers ('L' intensities, 'P' sizes) would otherwise set how many rays are
// shot, and could ask for hours of work without any fault.
//
// Input: an environment file, a line "====" (or "==== rays from objects"),
// then the master's text. Without that line the whole input is the master's
// text, read with a link that sends the four turtle vectors and interprets F.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "comm/communication.h"
#include "field/answer_queries.h"
#include "field/process_comm_module.h"
#include "field/specification_file.h"
#include "fuzz/fuzz_input.h"
#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "light/light_scene.h"
#include "light/query_list.h"
#include "model/settings.h"

using namespace lumvera;

namespace {

constexpr std::string_view DEFAULT_ENVIRONMENT =
    "communication type: pipes\n"
    "turtle position: %f %f %f\n"
    "turtle heading: %f %f %f\n"
    "turtle left: %f %f %f\n"
    "turtle up: %f %f %f\n"
    "interpreted modules: F\n";
constexpr std::string_view SEPARATOR = "====";
constexpr std::string_view RAYS_FROM_OBJECTS = " rays from objects";

struct FuzzParts {
  std::string_view environment;
  std::string_view master;
  bool rays_from_objects;
};

FuzzParts SplitInput(std::string_view input) {
  FuzzParts parts{DEFAULT_ENVIRONMENT, input, false};
  std::size_t line = 0;
  while (line < input.size()) {
    std::size_t end = input.find('\n', line);
    if (end == std::string_view::npos) end = input.size();
    std::string_view text = input.substr(line, end - line);
    if (text.substr(0, SEPARATOR.size()) == SEPARATOR) {
      parts.environment = input.substr(0, line);
      parts.master = end < input.size() ? input.substr(end + 1) : std::string_view();
      parts.rays_from_objects = text.substr(SEPARATOR.size()) == RAYS_FROM_OBJECTS;
      return parts;
    }
    line = end + 1;
  }
  return parts;
}

std::FILE* OpenText(std::string_view text) {
  return OpenFuzzInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The scene the master's modules build; the module loop's callback has no
// other way to reach it.
LightScene fuzz_scene;

// The default settings and an empty scene.
void PrepareScene(LightScene& scene, bool rays_from_objects) {
  scene.messages = FuzzMessages();
  FreeGridAndQueries(scene);
  SetDefaultSettings(scene);
  scene.settings.rays_from_objects = rays_from_objects;
  SeedScene(scene, 1);
  PrepareGrid(scene.grid);
  if (!AllocateGridAndQueries(scene).ok()) std::abort();
  ResetPrimitiveList(scene.file_primitives);
  ResetPrimitiveList(scene.field_primitives);
  FillGrid(scene.settings, scene.messages, scene.grid, scene.file_primitives);
}

// Each module goes into the scene and the query list as in the field's main
// loop, and every module with parameters is answered.
int CollectModule(FieldLink& link, CommModule* two_modules, TurtleState* turtle) {
  if (!ProcessCommModule(fuzz_scene, link, link.current_master, 0, two_modules, *turtle).ok())
    std::abort();
  return 1;
}

// Vertical rays over the domain at the default intensity, a few per unit area,
// on the primitives and queries the master's modules made.
void LightTheScene(LightScene& scene, FieldLink& link) {
  FieldSettings& settings = scene.settings;
  settings.rays_from_objects = false;
  settings.ray_density = 4.0f;
  for (SourceSpectrumSample& sample : settings.source_spectrum) sample.intensity = 1.0f;
  if (!AnswerQueries(scene, link).ok()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  const FuzzParts parts = SplitInput(std::string_view(reinterpret_cast<const char*>(data), size));
  static FieldLink link;
  if (link.process_name[0] == '\0') SetProcessName(link, "field");
  ClearMasterTable(link);
  env_field& master = link.master_table[0];
  master.role = ROLE_FIELD_SIDE;
  std::FILE* environment = OpenText(parts.environment);
  std::FILE* input = OpenText(parts.master);
  if (environment == nullptr || input == nullptr || sink == nullptr) return 0;
  ReadEnvironmentStream(link, &master, environment);
  std::fclose(environment);
  // Whatever transport the file names, this link is a pipe: no semaphores.
  master.comm_type = COMM_PIPES;
  master.in_fp = input;
  master.out_fp = sink;
  link.masters_in_use = 1;
  PrepareScene(fuzz_scene, parts.rays_from_objects);
  ProcessCommModules(link, CollectModule);
  LightTheScene(fuzz_scene, link);
  std::fclose(input);
  link.master_table[0].in_fp = nullptr;
  link.master_table[0].out_fp = nullptr;
  ClearMasterTable(link);
  FreeGridAndQueries(fuzz_scene);
  return 0;
}
