// The field's start: the specification file read into its scene, the grid,
// the query list, the light sources and the obstacles made ready.
#include "field/specification_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "light/light_scene.h"
#include "light/query_list.h"
#include "model/message.h"
#include "model/settings.h"
#include "specification/light_sources.h"

namespace lumvera {

namespace {

// Called only when verbose is nonzero; the material parameter is printed as stored, so a file's
// "material parameter: 3" shows as 2.
void PrintSettingsReport(const LightScene& scene) {
  const Grid& grid = scene.grid;
  const MessageSink& messages = scene.messages;
  LumveraMessage(messages, MessageLevel::PROGRESS, "domain size:     %gx%gx%g\n",
                 grid.domain_size[0], grid.domain_size[1], grid.domain_size[2]);
  LumveraMessage(messages, MessageLevel::PROGRESS, "position:       (%g,%g,%g)\n", grid.position[0],
                 grid.position[1], grid.position[2]);
  LumveraMessage(messages, MessageLevel::PROGRESS, "number of nodes: %dx%dx%d\n", grid.grid_size[0],
                 grid.grid_size[1], grid.grid_size[2]);
  // Tell, unlike LumveraMessage, puts no program name in front: the report's material line comes
  // out bare as "material_parameter = 2".
  Tell(messages, MessageLevel::PROGRESS, "material_parameter = %d\n",
       scene.settings.material_parameter);
  Tell(messages, MessageLevel::PROGRESS, "\n%s - specification file processed.\n\n", PROGRAM_NAME);
}

}  // namespace

void PrintUsage() {
  std::printf("%s - not enough arguments!\nUSAGE: %s -e environment_file specification_file\n",
              PROGRAM_NAME, PROGRAM_NAME);
  std::fflush(stdout);
}

Status ReadSpecificationFile(LightScene& scene, const char* path) {
  // The old grid and list go first and every setting returns to its default, so a second read
  // starts from nothing the first one left.
  FreeGridAndQueries(scene);
  SetDefaultSettings(scene);
  std::FILE* file = std::fopen(path, "r");
  // A missing file is only a warning: the read goes on with the defaults and still leaves a ready
  // grid and an empty list.
  if (file == nullptr) {
    LumveraMessage(scene.messages, MessageLevel::WARNING, "cannot open specification file %s.\n",
                   path);
  } else {
    Status status = ReadSpecificationStream(scene, file, true);
    std::fclose(file);
    // A stream error is returned once the file is closed; nothing below runs.
    if (!status.ok()) return status;
  }
  // The grid is prepared from the settings just read before its cells and the query list are
  // allocated.
  PrepareGrid(scene.grid);
  Status status = AllocateGridAndQueries(scene);
  if (!status.ok()) return status;
  if (!ResetPrimitiveList(scene.field_primitives))
    return Failure(StatusCode::OUT_OF_MEMORY, "Not enough memory for array of primitives!");
  PrepareLightSources(scene.settings, scene.messages);
  // The obstacles read from the file (file_primitives) are entered into the grid's cells here.
  FillGrid(scene.settings, scene.messages, scene.grid, scene.file_primitives);
  if (scene.settings.verbose != 0) PrintSettingsReport(scene);
  return {};
}

}  // namespace lumvera
