// Fuzz target: the specification file with its material lines, read from
// memory without opening the obstacle and sky files it names; then the grid
// and light sources it implies are prepared as at start-up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "specification/light_sources.h"
#include "field/query_list.h"
#include "field/specification_file.h"
#include "fuzz/fuzz_input.h"
#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "model/settings.h"

namespace {

// Larger grids are a real request for that much memory, not a reader fault.
constexpr std::int64_t MAX_FUZZ_CELLS = 1 << 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FreeGridAndQueries();
  SetDefaultSettings();
  std::FILE* file = OpenFuzzInput(data, size);
  if (file == nullptr) return 0;
  ReadSpecificationStream(file, false);
  std::fclose(file);
  // The limits every table of the settings is sized by.
  const FieldSettings& s = field_settings;
  if (s.spectrum_samples < 1 || s.spectrum_samples > MAX_SPECTRUM_SAMPLES ||
      s.material_count < 2 || s.material_count > MAX_MATERIALS || s.light_source_count < 0 ||
      s.light_source_count > MAX_LIGHT_SOURCES || s.number_of_runs < 1) {
    std::abort();
  }
  for (int axis = 0; axis < 3; ++axis) {
    if (grid.grid_size[axis] < 1) std::abort();
  }
  PrepareGrid(grid);
  PrepareLightSources();
  if (GridCellCount(grid) <= MAX_FUZZ_CELLS) {
    AllocateGridAndQueries();
    ResetAllPrimitives();
    FillGrid(grid);
    FreeGridAndQueries();
  }
  return 0;
}
