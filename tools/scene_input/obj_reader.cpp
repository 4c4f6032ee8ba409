// Reading a Wavefront OBJ scene line by line, with every index, number and length
// checked before it is used.
#include "tools/scene_input/obj_reader.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string_view>

namespace lumvera {

namespace {

// std::less<> lets a name be looked up as a view; a string is made only for a new name.
using NameIndex = std::map<std::string, std::int32_t, std::less<>>;

struct ReadState {
  ObjScene& scene;
  NameIndex organ_index;
  NameIndex material_index;
  std::int32_t organ = -1;
  std::int32_t material = -1;
  std::vector<bool> organ_has_faces = {};  // by organ index
  // std::from_chars always reads '.' as the decimal point, strtod the locale's.
  bool fast_numbers = false;
};

// The input in large blocks, handed out a line at a time as views into the block:
// taking it a character at a time through the streambuf dominated large scenes.
struct LineBlocks {
  std::streambuf& input;
  std::vector<char> data = {};
  std::size_t begin = 0;  // the unread text is data[begin, end)
  std::size_t end = 0;
  bool input_ended = false;
};

constexpr std::size_t OBJ_BLOCK_SIZE = 1 << 18;

enum class LineRead { line, input_ended, too_long };

// Moves the unread text to the front and appends a block of input to it.
void ReadBlock(LineBlocks& blocks) {
  const std::size_t unread = blocks.end - blocks.begin;
  if (unread > 0 && blocks.begin > 0)
    std::memmove(blocks.data.data(), blocks.data.data() + blocks.begin, unread);
  blocks.begin = 0;
  blocks.end = unread;
  if (blocks.data.size() < unread + OBJ_BLOCK_SIZE) blocks.data.resize(unread + OBJ_BLOCK_SIZE);
  const std::streamsize got = blocks.input.sgetn(
      blocks.data.data() + unread, static_cast<std::streamsize>(blocks.data.size() - unread));
  if (got <= 0) {
    blocks.input_ended = true;
  } else {
    blocks.end += static_cast<std::size_t>(got);
  }
}

// The next line without its line end (and one '\r' before it). A line is too long when
// more than the limit of characters, a final '\r' among them, stand before its end.
LineRead NextLine(LineBlocks& blocks, std::string_view& line) {
  for (;;) {
    const char* start = blocks.data.data() + blocks.begin;
    const std::size_t unread = blocks.end - blocks.begin;
    const void* newline = unread > 0 ? std::memchr(start, '\n', unread) : nullptr;
    std::size_t length = unread;
    if (newline != nullptr) {
      length = static_cast<std::size_t>(static_cast<const char*>(newline) - start);
    } else if (unread <= OBJ_MAX_LINE_LENGTH && !blocks.input_ended) {
      ReadBlock(blocks);
      continue;
    }
    if (length > OBJ_MAX_LINE_LENGTH) return LineRead::too_long;
    if (newline == nullptr && length == 0) return LineRead::input_ended;
    blocks.begin += newline != nullptr ? length + 1 : length;
    if (length > 0 && start[length - 1] == '\r') --length;
    line = std::string_view(start, length);
    return LineRead::line;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Splits a line into blank-separated words, dropping a comment that starts with '#'.
void SplitWords(std::string_view line, std::vector<std::string_view>& words) {
  words.clear();
  std::size_t end = line.find('#');
  if (end == std::string_view::npos) end = line.size();
  std::size_t i = 0;
  while (i < end) {
    while (i < end && IsBlank(line[i])) ++i;
    std::size_t start = i;
    while (i < end && !IsBlank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
}

// The text after the keyword, blanks trimmed, comment removed: the name of o, g, usemtl.
std::string_view RestAfterKeyword(std::string_view line) {
  std::size_t end = line.find('#');
  if (end == std::string_view::npos) end = line.size();
  std::size_t i = 0;
  while (i < end && IsBlank(line[i])) ++i;
  while (i < end && !IsBlank(line[i])) ++i;
  while (i < end && IsBlank(line[i])) ++i;
  while (end > i && IsBlank(line[end - 1])) --end;
  return line.substr(i, end - i);
}

bool HasControlCharacter(std::string_view line) {
  for (char c : line) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 && !IsBlank(c)) return true;
  }
  return false;
}

std::string LineMessage(long line_number, const std::string& text) {
  return "line " + std::to_string(line_number) + ": " + text;
}

// The whole word read by strtod: every form it knows, in the locale's spelling.
bool ReadWholeWithStrtod(std::string_view word, double& number) {
  const std::string text(word);
  const char* start = text.c_str();
  char* end = nullptr;
  errno = 0;
  number = std::strtod(start, &end);
  return end != start && *end == '\0';
}

// The plain decimal spellings that std::from_chars takes whole give the same correctly
// rounded double as strtod, much faster; every other word goes to strtod.
bool ReadWholeQuickly(std::string_view word, double& number) {
  const char* end = word.data() + word.size();
  auto [stop, problem] = std::from_chars(word.data(), end, number);
  return problem == std::errc{} && stop == end && std::isfinite(number);
}

// A finite single-precision number spelt as the whole word.
bool ParseCoordinate(std::string_view word, bool fast_numbers, float& value) {
  double number = 0.0;
  if (!(fast_numbers && ReadWholeQuickly(word, number)) && !ReadWholeWithStrtod(word, number))
    return false;
  float single = static_cast<float>(number);
  if (!std::isfinite(number) || !std::isfinite(single)) return false;
  value = single;
  return true;
}

bool ReadVertex(const std::vector<std::string_view>& words, ObjScene& scene, bool fast_numbers,
                std::string& problem) {
  if (words.size() < 4) {
    problem = "a vertex needs three coordinates";
    return false;
  }
  if (scene.vertices.size() >= UINT32_MAX) {
    problem = "too many vertices";
    return false;
  }
  ObjVertex vertex{};
  for (int axis = 0; axis < 3; ++axis) {
    if (!ParseCoordinate(words[1 + axis], fast_numbers, vertex.xyz[axis])) {
      problem = "coordinate '" + std::string(words[1 + axis]) + "' is not a finite number";
      return false;
    }
  }
  scene.vertices.push_back(vertex);
  return true;
}

// The optional texture or normal part of a corner: empty or a whole number.
bool IsIndexText(std::string_view text) {
  if (text.empty()) return true;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// One corner "i", "i/j", "i/j/k" or "i//k" to a zero-based vertex index.
// Index text of at most 18 digits as a number; it cannot overflow.
long long IndexNumber(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  long long number = 0;
  for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i)
    number = number * 10 + (text[i] - '0');
  return negative ? -number : number;
}

bool ReadCorner(std::string_view word, std::size_t vertex_count, std::uint32_t& index,
                std::string& problem) {
  std::size_t slash = word.find('/');
  std::string_view first = word.substr(0, slash);
  if (slash != std::string_view::npos) {
    std::string_view rest = word.substr(slash + 1);
    std::size_t second = rest.find('/');
    bool parts_ok = IsIndexText(rest.substr(0, second)) &&
                    (second == std::string_view::npos || IsIndexText(rest.substr(second + 1)));
    if (!parts_ok || (second != std::string_view::npos &&
                      rest.find('/', second + 1) != std::string_view::npos)) {
      problem = "corner '" + std::string(word) + "' is not of the form i, i/j, i/j/k or i//k";
      return false;
    }
  }
  if (first.empty() || !IsIndexText(first) || first.size() > 18) {
    problem = "corner '" + std::string(word) + "' has no usable vertex index";
    return false;
  }
  long long number = IndexNumber(first);
  long long count = static_cast<long long>(vertex_count);
  long long zero_based = number > 0 ? number - 1 : count + number;
  if (number == 0 || zero_based < 0 || zero_based >= count) {
    problem = "vertex index " + std::string(first) + " is out of range (" + std::to_string(count) +
              " vertices so far)";
    return false;
  }
  index = static_cast<std::uint32_t>(zero_based);
  return true;
}

std::int32_t NamedIndex(NameIndex& index, std::vector<std::string>& names, std::string_view name) {
  auto found = index.lower_bound(name);
  if (found != index.end() && found->first == name) return found->second;
  std::int32_t next = static_cast<std::int32_t>(names.size());
  index.emplace_hint(found, std::string(name), next);
  names.emplace_back(name);
  return next;
}

bool ReadFace(const std::vector<std::string_view>& words, ReadState& state, std::string& problem) {
  ObjScene& scene = state.scene;
  if (words.size() < 4) {
    problem = "a face needs at least three corners";
    return false;
  }
  const std::size_t first = scene.corners.size();
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::uint32_t index = 0;
    if (!ReadCorner(words[i], scene.vertices.size(), index, problem)) {
      scene.corners.resize(first);
      return false;
    }
    scene.corners.push_back(index);
  }
  if (state.organ < 0) state.organ = NamedIndex(state.organ_index, scene.organ_names, "default");
  state.organ_has_faces.resize(scene.organ_names.size());
  state.organ_has_faces[static_cast<std::size_t>(state.organ)] = true;
  ObjFace face{first, static_cast<std::uint32_t>(words.size() - 1), state.organ, state.material};
  scene.faces.push_back(face);
  return true;
}

// One statement; false with the problem when the line cannot be read.
bool ReadStatement(std::string_view line, std::vector<std::string_view>& words, ReadState& state,
                   std::string& problem) {
  if (HasControlCharacter(line)) {
    problem = "the line holds control characters (is this a text file?)";
    return false;
  }
  SplitWords(line, words);
  if (words.empty()) return true;
  const std::string_view keyword = words[0];
  if (keyword == "v") return ReadVertex(words, state.scene, state.fast_numbers, problem);
  if (keyword == "f") return ReadFace(words, state, problem);
  if (keyword == "o" || keyword == "g") {
    std::string_view name = RestAfterKeyword(line);
    if (name.empty()) name = "default";
    state.organ = NamedIndex(state.organ_index, state.scene.organ_names, name);
    const std::size_t organ = static_cast<std::size_t>(state.organ);
    std::vector<std::string>& repeated = state.scene.repeated_organ_names;
    if (organ < state.organ_has_faces.size() && state.organ_has_faces[organ] &&
        std::find(repeated.begin(), repeated.end(), name) == repeated.end())
      repeated.emplace_back(name);
    return true;
  }
  if (keyword == "usemtl") {
    std::string_view name = RestAfterKeyword(line);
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
  scene = ObjScene{};
  error.clear();
  std::streambuf* buffer = in.rdbuf();
  if (buffer == nullptr) {
    error = "no input";
    return false;
  }
  ReadState state{scene, {}, {}};
  state.fast_numbers = std::strcmp(std::localeconv()->decimal_point, ".") == 0;
  LineBlocks blocks{*buffer};
  std::string_view line;
  std::vector<std::string_view> words;
  std::string problem;
  long line_number = 0;
  for (;;) {
    const LineRead read = NextLine(blocks, line);
    if (read == LineRead::input_ended) break;
    ++line_number;
    if (read == LineRead::too_long) {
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

}  // namespace lumvera
