// Reading field_settings with the field core's own specification file reader.
#include "tools/lumvera_run/field_settings_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "field/specification_file.h"
#include "light/sky.h"

bool ReadFieldSettings(const std::string& path, SpecificationCheck& check, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) {
    error = "cannot open the specification file " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  SetDefaultSettings();
  CheckSpecificationStream(file, check);
  std::fclose(file);
  return true;
}

bool SkyFileReadable(const SpecificationCheck& check, std::string& error) {
  if (check.sky_file.empty() || ReadSkyFile(check.sky_file.c_str())) return true;
  error = "the sky file " + check.sky_file + " cannot be read; Lumvera would light the scene without it";
  return false;
}
