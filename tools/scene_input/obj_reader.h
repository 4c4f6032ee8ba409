// Reading a Wavefront OBJ scene: vertices, faces, the organs that "o" and "g" name,
// and the material names of "usemtl". Hostile input gives an error, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace lumvera {

// Lines longer than this are refused, so a stream without line ends cannot eat memory.
constexpr std::size_t OBJ_MAX_LINE_LENGTH = 1 << 20;

struct ObjVertex {
  float xyz[3];
};

// One face: its corners are corners[first_corner .. first_corner + corner_count), each
// a zero-based index into vertices.
struct ObjFace {
  std::size_t first_corner;
  std::uint32_t corner_count;
  std::int32_t organ;     // index into organ_names
  std::int32_t material;  // index into material_names, -1 before any "usemtl"
};

struct ObjScene {
  std::vector<ObjVertex> vertices;
  std::vector<std::uint32_t> corners;
  std::vector<ObjFace> faces;
  // Each distinct "o" or "g" name is one organ; faces before any of them belong to
  // "default". An organ may have no faces.
  std::vector<std::string> organ_names;
  std::vector<std::string> material_names;
  // Names that an "o" or "g" gives again after faces of that organ: their faces all form
  // the one organ, as OBJ groups do. Each name once, in the order met.
  std::vector<std::string> repeated_organ_names;
};

// Reads an OBJ scene from a stream, replacing what scene held. False, with a message
// that names the line ("line 12: ..."), on the first line that cannot be read.
bool ReadObj(std::istream& in, ObjScene& scene, std::string& error);

// The same for a file; the message then starts with the file's name.
bool ReadObjFile(const std::string& path, ObjScene& scene, std::string& error);

}  // namespace lumvera
