// The light model of the example bed (examples/canopy.obj) that the tests of lumvera-run's
// two ways of lighting share: its domain and grid, a seed, and leaves of two sides whose
// "usemtl" numbers count.
#pragma once

namespace lumvera {

inline constexpr const char* EXAMPLE_BED =
    "domain size: 3x1x2.6\n"
    "position: -1.5 -0.05 -1.3\n"
    "grid size: 30x10x26\n"
    "seed: 5\n"
    "ray density: 3000\n"
    "material parameter: 1\n"
    "leaf material (top): 0.08 0 0.06 0 1.4\n"
    "leaf material (bottom): 0.12 0 0.06 0 1.4\n";

}  // namespace lumvera
