// Telling an OBJ scene from a specification file by its first statement.
#include "tools/scene_input/input_files_check.h"

#include <fstream>
#include <sstream>

namespace lumvera {

namespace {

constexpr const char* OBJ_STATEMENTS[] = {"v", "vt", "vn", "f", "o", "g", "s", "mtllib", "usemtl"};
// Enough lines to pass a long comment at the top of either kind of file.
constexpr int LINES_LOOKED_AT = 1000;

}  // namespace

bool LooksLikeObj(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string line;
  for (int i = 0; i < LINES_LOOKED_AT && std::getline(file, line); ++i) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first[0] == '#') continue;
    const std::size_t end = line.find(first) + first.size();
    if (end >= line.size() || (line[end] != ' ' && line[end] != '\t')) return false;
    for (const char* statement : OBJ_STATEMENTS) {
      if (first == statement) return true;
    }
    return false;
  }
  return false;
}

std::string SwappedFilesProblem(const std::string& specification_path,
                                const std::string& scene_path) {
  if (!LooksLikeObj(specification_path)) return "";
  if (!LooksLikeObj(scene_path))
    return specification_path + " is an OBJ scene and " + scene_path +
           " is not: the two files are given the other way round; the specification file "
           "comes first (lumvera-run [options] SPECIFICATION_FILE SCENE.obj)";
  return specification_path +
         " is an OBJ scene, not a specification file: the specification file comes first "
         "(lumvera-run [options] SPECIFICATION_FILE SCENE.obj)";
}

}  // namespace lumvera
