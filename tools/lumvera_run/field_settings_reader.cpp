// Reading a specification file's settings with the field core's own reader.
#include "tools/lumvera_run/field_settings_reader.h"

namespace lumvera {

bool ReadFieldSettings(const std::string& path, LightSpecification& spec, std::string& error) {
  return ReadLightSpecificationFile(path, spec, error);
}

bool SkyFileReadable(const SpecificationCheck& check, SkyTable& sky, std::string& error) {
  if (check.sky_file.empty() || ReadSkyFile(sky, check.sky_file.c_str(), {})) return true;
  error = "the sky file " + check.sky_file +
          " cannot be read; Lumvera would light the scene without it";
  return false;
}

}  // namespace lumvera
