// Fuzz target: the sky file, and the draw and lookup that use a table it gave.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "light/random.h"
#include "light/sky.h"

using namespace lumvera;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Each input starts without a table, as the program does.
  SkyTable sky = {};
  std::FILE* file = OpenFuzzInput(data, size);
  if (file == nullptr) return 0;
  const bool read = ReadSkyStream(sky, file, "sky", FuzzMessages());
  std::fclose(file);
  if (!read) return 0;
  RandomStream random = {};
  SeedRandom(random, 1);
  if (SkyCanBeSampled(sky, FuzzMessages())) {
    float v[3], xvec[3], yvec[3];
    for (int draw = 0; draw < 4; ++draw) SampleSkyDirection(sky, random, v, xvec, yvec);
  }
  const float directions[][3] = {{0, 1, 0}, {1, 0, 0}, {0.6f, 0.8f, 0}, {0, -1, 0}, {0, 1.5f, 0}};
  for (const float* dir : directions) LookupSky(sky, dir, FuzzMessages());
  FreeSkyTable(sky);
  return 0;
}
