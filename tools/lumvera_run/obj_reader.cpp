// Reading a Wavefront OBJ scene line by line, with every index, number and length
// checked before it is used.
#include "tools/lumvera_run/obj_reader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

// State carried from line to line. The current organ and material apply to every later face until
// an o, g or usemtl line changes them; -1 means none yet. Each map gives a name one index, in
// first-seen order, matching its position in the scene's name list.
struct ReadState {
  ObjScene& scene;
  std::map<std::string, std::int32_t> organ_index;
  std::map<std::string, std::int32_t> material_index;
  std::int32_t organ = -1;
  std::int32_t material = -1;
  // This is resized in ReadFace only, so it can be shorter than organ_names while the newest
  // organs have no faces.
  std::vector<bool> organ_has_faces = {};  // by organ index
};

// Reads one line without its line end into line; false at the end of input with
// nothing read. Sets too_long when the line exceeds the limit (the rest is skipped).
bool ReadLine(std::streambuf& input, std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  // any tells a last line without a newline from the end of input: "a\n" gives one line, "a\nb"
  // gives two and "" gives none.
  bool any = false;
  for (;;) {
    int c = input.sbumpc();
    if (c == std::char_traits<char>::eof()) return any;
    any = true;
    if (c == '\n') break;
    // Characters past the limit are still consumed up to the newline, so the next call starts on
    // the next line.
    if (line.size() < OBJ_MAX_LINE_LENGTH) {
      line.push_back(static_cast<char>(c));
    } else {
      too_long = true;
    }
  }
  // One trailing carriage return is removed, so CRLF files read like LF files.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Splits a line into blank-separated words, dropping a comment that starts with '#'.
void SplitWords(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  // Everything from the first '#' on is dropped, so "v 1 2 3 # tip" gives four words.
  std::size_t end = line.find('#');
  if (end == std::string::npos) end = line.size();
  std::size_t i = 0;
  while (i < end) {
    while (i < end && IsBlank(line[i])) ++i;
    std::size_t start = i;
    while (i < end && !IsBlank(line[i])) ++i;
    if (i > start) words.emplace_back(line, start, i - start);
  }
}

// The text after the keyword, blanks trimmed, comment removed: the name of o, g, usemtl.
std::string RestAfterKeyword(const std::string& line) {
  // For "g  leaf 1 # x" this skips the keyword and the blanks and trims the end, giving "leaf 1",
  // so names may hold blanks.
  std::size_t end = line.find('#');
  if (end == std::string::npos) end = line.size();
  std::size_t i = 0;
  while (i < end && IsBlank(line[i])) ++i;
  while (i < end && !IsBlank(line[i])) ++i;
  while (i < end && IsBlank(line[i])) ++i;
  while (end > i && IsBlank(line[end - 1])) --end;
  return line.substr(i, end - i);
}

bool HasControlCharacter(const std::string& line) {
  for (char c : line) {
    unsigned char u = static_cast<unsigned char>(c);
    // Tab, carriage return, form feed and vertical tab pass, and any other byte below 0x20, such
    // as NUL, marks the line. Bytes from 0x80 up pass, since the test is on the unsigned value.
    if (u < 0x20 && !IsBlank(c)) return true;
  }
  return false;
}

std::string LineMessage(long line_number, const std::string& text) {
  return "line " + std::to_string(line_number) + ": " + text;
}

// A finite single-precision number spelt as the whole word.
bool ParseCoordinate(const std::string& word, float& value) {
  const char* start = word.c_str();
  char* end = nullptr;
  errno = 0;
  double number = std::strtod(start, &end);
  // The whole word must be consumed: "1.5" passes, while "1.5x" and "" fail.
  if (end == start || *end != '\0') return false;
  float single = static_cast<float>(number);
  // Both tests are needed: "1e300" is finite as a double but becomes infinite as a float and is
  // refused, as are "nan" and "inf".
  if (!std::isfinite(number) || !std::isfinite(single)) return false;
  value = single;
  return true;
}

bool ReadVertex(const std::vector<std::string>& words, ObjScene& scene, std::string& problem) {
  if (words.size() < 4) {
    problem = "a vertex needs three coordinates";
    return false;
  }
  // The count is capped so that every vertex index fits the uint32_t that corners hold.
  if (scene.vertices.size() >= UINT32_MAX) {
    problem = "too many vertices";
    return false;
  }
  // Words after the third coordinate, such as a w weight, are ignored.
  ObjVertex vertex{};
  for (int axis = 0; axis < 3; ++axis) {
    if (!ParseCoordinate(words[1 + axis], vertex.xyz[axis])) {
      problem = "coordinate '" + words[1 + axis] + "' is not a finite number";
      return false;
    }
  }
  scene.vertices.push_back(vertex);
  return true;
}

// The optional texture or normal part of a corner: empty or a whole number.
bool IsIndexText(const std::string& text) {
  if (text.empty()) return true;
  // A leading minus allows relative indices. "-" alone is refused, while the empty text of "i//k"
  // is accepted.
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// One corner "i", "i/j", "i/j/k" or "i//k" to a zero-based vertex index.
bool ReadCorner(const std::string& word, std::size_t vertex_count, std::uint32_t& index,
                std::string& problem) {
  std::size_t slash = word.find('/');
  std::string first = word.substr(0, slash);
  if (slash != std::string::npos) {
    std::string rest = word.substr(slash + 1);
    std::size_t second = rest.find('/');
    // The texture and normal parts are checked for their form only, never for their range, and
    // their values are not kept.
    bool parts_ok = IsIndexText(rest.substr(0, second)) &&
                    (second == std::string::npos || IsIndexText(rest.substr(second + 1)));
    if (!parts_ok ||
        (second != std::string::npos && rest.find('/', second + 1) != std::string::npos)) {
      problem = "corner '" + word + "' is not of the form i, i/j, i/j/k or i//k";
      return false;
    }
  }
  // At most 18 characters keeps the number inside long long, so strtoll cannot overflow.
  if (first.empty() || !IsIndexText(first) || first.size() > 18) {
    problem = "corner '" + word + "' has no usable vertex index";
    return false;
  }
  long long number = std::strtoll(first.c_str(), nullptr, 10);
  long long count = static_cast<long long>(vertex_count);
  // Positive indices are one-based, and negative ones count back from the vertices read so far:
  // with 10 vertices "3" gives 2 and "-1" gives 9, while "0", "11" and "-11" are refused.
  long long zero_based = number > 0 ? number - 1 : count + number;
  if (number == 0 || zero_based < 0 || zero_based >= count) {
    problem = "vertex index " + first + " is out of range (" + std::to_string(count) +
              " vertices so far)";
    return false;
  }
  index = static_cast<std::uint32_t>(zero_based);
  return true;
}

// A new name's index is its position in names, so the map and the vector change together only
// here.
std::int32_t NamedIndex(std::map<std::string, std::int32_t>& index, std::vector<std::string>& names,
                        const std::string& name) {
  auto found = index.find(name);
  if (found != index.end()) return found->second;
  std::int32_t next = static_cast<std::int32_t>(names.size());
  index.emplace(name, next);
  names.push_back(name);
  return next;
}

bool ReadFace(const std::vector<std::string>& words, ReadState& state, std::string& problem) {
  ObjScene& scene = state.scene;
  if (words.size() < 4) {
    problem = "a face needs at least three corners";
    return false;
  }
  const std::size_t first = scene.corners.size();
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::uint32_t index = 0;
    if (!ReadCorner(words[i], scene.vertices.size(), index, problem)) {
      // The corners already pushed for this face are removed, so a failed face leaves the corner
      // list as it was.
      scene.corners.resize(first);
      return false;
    }
    scene.corners.push_back(index);
  }
  // A face before any o or g line goes to an organ named "default", which a later "o default" or a
  // nameless "o" shares.
  if (state.organ < 0) state.organ = NamedIndex(state.organ_index, scene.organ_names, "default");
  // The resize brings a newly named organ's index into range before it is marked.
  state.organ_has_faces.resize(scene.organ_names.size());
  state.organ_has_faces[static_cast<std::size_t>(state.organ)] = true;
  // The face keeps where its corners start and how many there are: the words minus the keyword, at
  // least 3.
  ObjFace face{first, static_cast<std::uint32_t>(words.size() - 1), state.organ, state.material};
  scene.faces.push_back(face);
  return true;
}

// One statement; false with the problem when the line cannot be read.
bool ReadStatement(const std::string& line, std::vector<std::string>& words, ReadState& state,
                   std::string& problem) {
  if (HasControlCharacter(line)) {
    problem = "the line holds control characters (is this a text file?)";
    return false;
  }
  SplitWords(line, words);
  // Blank lines and comment-only lines are accepted and change nothing.
  if (words.empty()) return true;
  const std::string& keyword = words[0];
  if (keyword == "v") return ReadVertex(words, state.scene, problem);
  if (keyword == "f") return ReadFace(words, state, problem);
  if (keyword == "o" || keyword == "g") {
    std::string name = RestAfterKeyword(line);
    if (name.empty()) name = "default";
    state.organ = NamedIndex(state.organ_index, state.scene.organ_names, name);
    const std::size_t organ = static_cast<std::size_t>(state.organ);
    std::vector<std::string>& repeated = state.scene.repeated_organ_names;
    // A name counts as repeated only when it comes back after it already has faces, and it is
    // listed once. The size test covers organs that are named but have no faces yet.
    if (organ < state.organ_has_faces.size() && state.organ_has_faces[organ] &&
        std::find(repeated.begin(), repeated.end(), name) == repeated.end())
      repeated.push_back(name);
    return true;
  }
  if (keyword == "usemtl") {
    std::string name = RestAfterKeyword(line);
    // A usemtl with no name clears the material to -1 for later faces.
    state.material =
        name.empty() ? -1 : NamedIndex(state.material_index, state.scene.material_names, name);
    return true;
  }
  // Normals, texture coordinates, smoothing groups, lines, material libraries and the
  // like do not change what light a surface absorbs here.
  return true;
}

}  // namespace

bool ReadObj(std::istream& in, ObjScene& scene, std::string& error) {
  // scene is reset first, so after a failure it holds what was read before the bad line.
  scene = ObjScene{};
  error.clear();
  std::streambuf* buffer = in.rdbuf();
  if (buffer == nullptr) {
    error = "no input";
    return false;
  }
  ReadState state{scene, {}, {}};
  std::string line;
  std::vector<std::string> words;
  std::string problem;
  long line_number = 0;
  bool too_long = false;
  // Reading stops at the first bad line, and the message gives its one-based number.
  while (ReadLine(*buffer, line, too_long)) {
    ++line_number;
    if (too_long) {
      error = LineMessage(line_number, "the line is longer than " +
                                           std::to_string(OBJ_MAX_LINE_LENGTH) + " characters");
      return false;
    }
    if (!ReadStatement(line, words, state, problem)) {
      error = LineMessage(line_number, problem);
      return false;
    }
  }
  return true;
}

bool ReadObjFile(const std::string& path, ObjScene& scene, std::string& error) {
  std::error_code ignored;
  // The test comes before the open so that a directory gets its own message. Its error code is
  // discarded, so a path that cannot be examined goes on to the open.
  if (std::filesystem::is_directory(path, ignored)) {
    error = path + ": is a directory, not an OBJ file";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot open the file (" + std::strerror(errno) + ")";
    return false;
  }
  if (!ReadObj(file, scene, error)) {
    error = path + ": " + error;
    return false;
  }
  if (file.bad()) {
    error = path + ": cannot read the file";
    return false;
  }
  return true;
}
