// Fuzz target: the specification file with its material lines, read from
// memory without opening the obstacle and sky files it names; then the grid
// and light sources it implies are prepared as at start-up.
#include <cstddef>
#include <cstdint>

#include "field/light_sources.h"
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
