// Reading field_settings with the field core's own specification file reader.
#include "tools/lumvera_run/field_settings_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "field/query_list.h"
#include "field/specification_file.h"
#include "geometry/primitive.h"
#include "light/sky.h"

namespace {

// The standard error stream goes to /dev/null while this lives.
class QuietErrors {
 public:
  QuietErrors() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~QuietErrors() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

bool ReadFieldSettings(const std::string& path, std::string& error, SpecificationScene* scene) {
  std::FILE* probe = std::fopen(path.c_str(), "r");
  if (probe == nullptr) {
    error = "cannot open the specification file " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  std::fclose(probe);
  std::string name = "lumvera-run";
  std::string file = path;
  char* argv[] = {name.data(), file.data(), nullptr};
  {
    QuietErrors quiet;
    ReadSpecificationFile(2, argv);
    if (scene != nullptr) {
      scene->obstacles = CollectObstacleFaces(file_primitives);
      scene->sky_usable = field_settings.sky_loaded && SkyCanBeSampled();
    }
  }
  FreeGridAndQueries();
  FreeAllPrimitives();
  return true;
}
