// The two files of lumvera-run's command line, looked at before either is read whole: a
// specification file that is an OBJ scene, or the two given the other way round, gives one
// line instead of a message for every line of the scene.
#pragma once

#include <string>

namespace lumvera {

// Whether the first statement of the file at path (blank lines and "#" comments aside) is
// one of OBJ's: v, vt, vn, f, o, g, s, mtllib or usemtl followed by a blank.
bool LooksLikeObj(const std::string& path);

// "" when the specification file is no OBJ scene; otherwise the one line to say, which
// names the two files swapped when the scene is not an OBJ scene either.
std::string SwappedFilesProblem(const std::string& specification_path,
                                const std::string& scene_path);

}  // namespace lumvera
