// Fuzz target: the primitive file as the preprocessor leaves it, read from
// memory (no preprocessor runs), with the primitives then entered into a grid.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "geometry/primitive_file.h"
#include "model/settings.h"

using namespace lumvera;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FieldSettings settings = {};
  settings.verbose = 1;  // the verbose lines print the numbers read
  PrimitiveList obstacles = {};
  PrimitiveList others = {};
  PrimitiveTarget target = {&settings, &obstacles, &others, {}, FuzzMessages(), {}};
  ReadPreprocessedPrimitives(std::string_view(reinterpret_cast<const char*>(data), size), 1,
                             target);
  // The obstacles go into a small grid as at the end of the specification file.
  Grid grid = {};
  for (int axis = 0; axis < 3; ++axis) {
    grid.grid_size[axis] = 4;
    grid.domain_size[axis] = 2.0f;
    grid.position[axis] = -1.0f;
  }
  PrepareGrid(grid);
  OpenGrid(grid);
  FillGrid(settings, FuzzMessages(), grid, obstacles);
  FreePrimitiveList(obstacles);
  FreePrimitiveList(others);
  return 0;
}
