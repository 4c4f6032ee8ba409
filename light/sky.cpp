// The sky table and its reader, sampler and lookup.
#include "light/sky.h"

SkyTable sky_table = {0, 0, nullptr};

bool ReadSkyFile(const char*) { return false; }
bool SkyCanBeSampled() { return false; }
void SampleSkyDirection(float v[3], float xvec[3], float yvec[3]) {
  v[0] = 0; v[1] = 1; v[2] = 0;
  xvec[0] = 1; xvec[1] = 0; xvec[2] = 0;
  yvec[0] = 0; yvec[1] = 0; yvec[2] = -1;
}
float LookupSky(const float dir[3]) { return dir[1] < 0 ? 0.0f : 1.0f; }
