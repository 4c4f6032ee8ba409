// Reading the sky file a specification file names, as Lumvera will.
#include "specification/sky_file_check.h"

namespace lumvera {

bool SkyFileReadable(const SpecificationCheck& check, SkyTable& sky, std::string& error) {
  if (check.sky_file.empty() || ReadSkyFile(sky, check.sky_file.c_str(), {})) return true;
  error = "the sky file " + check.sky_file +
          " cannot be read; Lumvera would light the scene without it";
  return false;
}

}  // namespace lumvera
