// Fuzz target: the primitive file as the preprocessor leaves it, read from
// memory (no preprocessor runs), with the primitives then entered into a grid.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "geometry/primitive_file.h"
#include "model/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = OpenFuzzInput(data, size);
  if (file == nullptr) return 0;
  field_settings.verbose = 1;  // the verbose lines print the numbers read
  ReadPreprocessedPrimitives(file, 1);
  std::fclose(file);
  // The obstacles go into a small grid as at the end of the specification file.
  for (int axis = 0; axis < 3; ++axis) {
    grid.grid_size[axis] = 4;
    grid.domain_size[axis] = 2.0f;
    grid.position[axis] = -1.0f;
  }
  PrepareGrid(grid);
  if (AllocateGridCells(grid)) {
    FillGrid(grid);
    FreeGridCells(grid);
  }
  return 0;
}
