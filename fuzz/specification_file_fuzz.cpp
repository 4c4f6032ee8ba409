// Fuzz target: the specification file with its material lines, read from
// memory without opening the obstacle and sky files it names; then the grid
// and light sources it implies are prepared as at start-up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "field/specification_file.h"
#include "fuzz/fuzz_input.h"
#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "light/light_scene.h"
#include "light/query_list.h"
#include "model/settings.h"
#include "specification/light_sources.h"

using namespace lumvera;

namespace {

// Larger grids are a real request for that much memory, not a reader fault.
constexpr std::int64_t MAX_FUZZ_CELLS = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static LightScene scene;
  scene.messages = FuzzMessages();
  FreeGridAndQueries(scene);
  SetDefaultSettings(scene);
  std::FILE* file = OpenFuzzInput(data, size);
  if (file == nullptr) return 0;
  if (!ReadSpecificationStream(scene, file, false).ok()) std::abort();
  std::fclose(file);
  Grid& grid = scene.grid;
  // The limits every table of the settings is sized by.
  const FieldSettings& s = scene.settings;
  if (s.spectrum_samples < 1 || s.spectrum_samples > MAX_SPECTRUM_SAMPLES || s.material_count < 2 ||
      s.material_count > MAX_MATERIALS || s.light_source_count < 0 ||
      s.light_source_count > MAX_LIGHT_SOURCES || s.number_of_runs < 1) {
    std::abort();
  }
  for (int axis = 0; axis < 3; ++axis) {
    if (grid.grid_size[axis] < 1) std::abort();
  }
  PrepareGrid(grid);
  PrepareLightSources(scene.settings, scene.messages);
  if (GridCellCount(grid) <= MAX_FUZZ_CELLS) {
    if (!AllocateGridAndQueries(scene).ok()) std::abort();
    ResetPrimitiveList(scene.file_primitives);
    ResetPrimitiveList(scene.field_primitives);
    FillGrid(scene.settings, scene.messages, grid, scene.file_primitives);
    FreeGridAndQueries(scene);
  }
  return 0;
}
