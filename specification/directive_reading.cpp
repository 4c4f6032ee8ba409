// The readers of the directives' arguments. Each stores what Lumvera has always
// stored; while lumvera-run checks a file, each also notes what Lumvera would
// correct, skip or not understand.
#include "specification/directive_reading.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "geometry/grid.h"
#include "geometry/primitive_file.h"
#include "light/light_scene.h"
#include "light/random.h"
#include "light/sky.h"
#include "model/settings.h"
#include "specification/material.h"

namespace lumvera {

// Blank and whitespace-only lines count as comments too, as do lines whose first non-blank
// character is '#'.
bool IsCommentLine(const char* line) {
  line += std::strspn(line, " \t");
  return *line == '#' || *line == '\0' || *line == '\r' || *line == '\n';
}

namespace {

// fgets stops after SPECIFICATION_LINE_SIZE - 1 characters, so a long line arrives in several
// pieces. The line number goes up only on a line's first piece, and a line is over only when a
// piece ends in '\n'.
bool ReadPiece(SpecificationLines& lines, char* piece) {
  if (std::fgets(piece, SPECIFICATION_LINE_SIZE, lines.file) == nullptr) return false;
  if (lines.at_line_start) ++lines.line_number;
  const std::size_t length = std::strlen(piece);
  lines.at_line_start = length > 0 && piece[length - 1] == '\n';
  return true;
}

}  // namespace

// When skip_comments is set, only a piece that starts a line is tested as a comment. A later piece
// of a long line that begins with '#' is returned as text.
bool NextSpecificationPiece(SpecificationLines& lines, char* piece) {
  for (;;) {
    const bool starts_line = lines.at_line_start;
    if (!ReadPiece(lines, piece)) return false;
    if (!lines.skip_comments || !starts_line || !IsCommentLine(piece)) return true;
    // A comment goes whole, however long it is.
    while (!lines.at_line_start) {
      if (!ReadPiece(lines, piece)) return false;
    }
  }
}

// Problems are recorded only while a file is being checked. Each gets the number of the line being
// read, and its text is prefixed with the directive's keyword.
void NoteProblem(const DirectiveReading& reading, const std::string& text) {
  SpecificationCheck* check = reading.file.check;
  if (check == nullptr) return;
  check->problems.push_back({reading.file.lines.line_number,
                             std::string(DIRECTIVES[reading.index].keyword) + ": " + text});
}

// The reverse of NoteProblem: warnings go to the scene's messages only when no check is under way.
void ReaderMessage(const SpecificationReading& reading, const char* format, ...) {
  if (reading.check != nullptr) return;
  va_list args;
  va_start(args, format);
  LumveraMessageV(reading.scene.messages, MessageLevel::WARNING, format, args);
  va_end(args);
}

const char* SeparatorCharacters(Separators separators) {
  return separators == Separators::X ? SEPARATORS_X : SEPARATORS_A;
}

namespace {

// The range a seed is checked against, although its token is read as a 64-bit number.
constexpr ValueRange INT32_RANGE = Between(INT32_MIN, INT32_MAX);
// Intensities of sources and spectrum samples are shares: none is negative.
constexpr ValueRange INTENSITIES = AtLeast(0);
// A source of no light would still get its share of the rays.
constexpr ValueRange SOURCE_INTENSITIES = Above(0);

// Whether the whole token is a number of that kind, and the number.
bool WholeNumber(const char* token, NumberKind kind, double& value) {
  char* end = nullptr;
  errno = 0;
  if (kind == NumberKind::FLOAT) {
    // strtod must use the whole token and give a finite value without ERANGE, which strtod also
    // reports on underflow.
    value = std::strtod(token, &end);
    return end != token && *end == '\0' && std::isfinite(value) && errno != ERANGE;
  }
  const long long number = std::strtoll(token, &end, 10);  // 64 bits on every system
  value = static_cast<double>(number);
  if (end == token || *end != '\0' || errno == ERANGE) return false;
  // LONG accepts any 64-bit value, while INT must also fit an int. For example, "3.5" as INT stops
  // at '.' and fails, and "3000000000" fits LONG but not INT.
  return kind == NumberKind::LONG || (number >= INT_MIN && number <= INT_MAX);
}

// Words are split on SEPARATORS_A only, whatever the directive's separators.
const char* TakeWord(DirectiveReading& reading) { return NextToken(reading.cursor, SEPARATORS_A); }

std::string Quoted(const char* text) { return std::string("'") + text + "'"; }

// "on, yes, off, no": the words a switch or a choice accepts.
std::string WordList(const Directive& directive) {
  // The directive's words come first, then its default words.
  std::string list;
  for (const char* words : {directive.words, directive.default_words}) {
    const char* cursor = words == nullptr ? "" : words;
    for (std::string word = NextWord(&cursor); !word.empty(); word = NextWord(&cursor)) {
      list += (list.empty() ? "" : ", ") + word;
    }
  }
  return list;
}

void NoteMissing(const DirectiveReading& reading, const std::string& needed, int found) {
  NoteProblem(reading, "needs " + needed + ", found " + std::to_string(found));
}

// The three-slot types read three numbers into consecutive slots of their setting.
int SlotCount(SettingType type) {
  return type == SettingType::INT3 || type == SettingType::FLOAT3 ? 3 : 1;
}

// Every type but the float ones, including INT8, is checked as a whole number.
NumberKind KindOf(SettingType type) {
  return type == SettingType::FLOAT || type == SettingType::FLOAT3 ? NumberKind::FLOAT
                                                                   : NumberKind::INT;
}

// Writes into slot 'slot' of the setting's storage in the scene. Types not listed here, such as a
// switch's bool, are left untouched.
void StoreNumber(LightScene& scene, const SettingField& field, int slot, const char* token) {
  void* at = SettingAddress(field, scene);
  switch (field.type) {
    case SettingType::INT8:
      static_cast<std::int8_t*>(at)[slot] = static_cast<std::int8_t>(TokenToInt(token));
      break;
    case SettingType::INT:
    case SettingType::INT3:
      static_cast<int*>(at)[slot] = TokenToInt(token);
      break;
    case SettingType::FLOAT:
    case SettingType::FLOAT3:
      static_cast<float*>(at)[slot] = TokenToFloat(token);
      break;
    default:
      break;
  }
}

// Marks the first directive that reads one value or line per spectrum sample.
void NotePerSampleValues(const DirectiveReading& reading) {
  // Zero means no per-sample line has been read yet, so only the first such line is kept.
  if (reading.file.per_sample_line == 0)
    reading.file.per_sample_line = reading.file.lines.line_number;
}

// Whether a grid of these cells can be made: at least one along every axis, and
// no more than a cell index counts.
bool GridSizeUsable(const std::int32_t size[3]) {
  // The product is taken in double so that large sizes cannot overflow. For example,
  // 2000x2000x1000 is 4e9, above INT32_MAX, so that grid is unusable.
  const double cells = static_cast<double>(size[0]) * size[1] * size[2];
  return size[0] >= 1 && size[1] >= 1 && size[2] >= 1 && cells <= INT32_MAX;
}

}  // namespace

// Returns false only when the line has no more tokens. Outside a check the token is not tested at
// all. In a check a bad or out-of-range token is only noted, and true still lets the caller store
// it.
bool TakeNumber(const DirectiveReading& reading, const char* separators, NumberKind kind,
                const ValueRange& range, const std::string& what, const char*& token) {
  token = NextToken(reading.cursor, separators);
  if (token == nullptr) return false;
  if (reading.file.check == nullptr) return true;
  const std::string named = what.empty() ? "" : what + " ";
  double value = 0;
  if (!WholeNumber(token, kind, value)) {
    NoteProblem(reading, named + Quoted(token) + " is not " +
                             (kind == NumberKind::FLOAT ? "a number" : "a whole number"));
  } else if (!InRange(range, value)) {
    NoteProblem(reading, named + Quoted(token) + " is out of range (" + RangeText(range) + ")");
  }
  return true;
}

namespace {

// The one whole number of a directive whose first setting gives its range; false,
// with the directive left undone, when the line has none.
bool TakeWholeNumber(DirectiveReading& reading, int& value) {
  // The range comes from the directive's first setting.
  const SettingField& field = DIRECTIVES[reading.index].settings[0];
  const char* token = nullptr;
  if (!TakeNumber(reading, SEPARATORS_A, NumberKind::INT, field.range, "", token)) {
    NoteMissing(reading, "a whole number", 0);
    return false;
  }
  value = TokenToInt(token);
  return true;
}

// The word of a switch: one of its words turns its setting from the default; one that
// names the default changes nothing. False when the line has no word.
bool TakeSwitchWord(DirectiveReading& reading) {
  // A listed word stores the opposite of the default: true when the default is 0, false otherwise.
  // A default word leaves the setting as it was. An unknown word is noted, yet true is returned
  // because a word was there.
  const Directive& directive = DIRECTIVES[reading.index];
  const char* word = TakeWord(reading);
  if (word == nullptr) {
    NoteProblem(reading, "needs a word: " + WordList(directive));
    return false;
  }
  const SettingField& field = directive.settings[0];
  if (IsListedWord(directive.words, word)) {
    *static_cast<bool*>(SettingAddress(field, reading.file.scene)) = field.defaults[0] == 0.0f;
  } else if (!IsListedWord(directive.default_words, word)) {
    NoteProblem(reading, Quoted(word) + " is not one of: " + WordList(directive));
  }
  return true;
}

}  // namespace

void ReadNumberArguments(DirectiveReading& reading) {
  // The count of numbers needed is the slots of every named setting, so a directive of one FLOAT3
  // needs 3. The first missing token stops the line: settings read before it stay stored and later
  // ones keep their earlier values.
  const Directive& directive = DIRECTIVES[reading.index];
  const char* separators = SeparatorCharacters(directive.separators);
  int needed = 0;
  for (const SettingField& field : directive.settings) {
    if (field.name != nullptr) needed += SlotCount(field.type);
  }
  int found = 0;
  for (const SettingField& field : directive.settings) {
    if (field.name == nullptr) continue;
    for (int slot = 0; slot < SlotCount(field.type); ++slot) {
      const char* token = nullptr;
      if (!TakeNumber(reading, separators, KindOf(field.type), field.range, "", token)) {
        NoteMissing(reading, needed == 1 ? "a number" : std::to_string(needed) + " numbers", found);
        return;
      }
      StoreNumber(reading.file.scene, field, slot, token);
      ++found;
    }
  }
}

void ReadSwitch(DirectiveReading& reading) { TakeSwitchWord(reading); }

// A choice stores the 1-based position of its word in directive.words. For example, the third
// listed word stores 3. default_words are not searched here.
void ReadChoice(DirectiveReading& reading) {
  const Directive& directive = DIRECTIVES[reading.index];
  const char* word = TakeWord(reading);
  if (word == nullptr) {
    NoteProblem(reading, "needs a word: " + WordList(directive));
    return;
  }
  const char* list = directive.words;
  int code = 1;
  for (std::string listed = NextWord(&list); !listed.empty(); listed = NextWord(&list), ++code) {
    if (listed == word) {
      *static_cast<std::int8_t*>(SettingAddress(directive.settings[0], reading.file.scene)) =
          static_cast<std::int8_t>(code);
      return;
    }
  }
  NoteProblem(reading, Quoted(word) + " is not one of: " + WordList(directive));
}

// The three numbers may be joined by x, as in 30x10x26. Each is stored as soon as it is read, so
// after a short line the later axes still hold their earlier values until the check below.
void ReadGridSize(DirectiveReading& reading) {
  const SettingField& field = DIRECTIVES[reading.index].settings[0];
  std::int32_t* size = static_cast<std::int32_t*>(SettingAddress(field, reading.file.scene));
  bool all_given = true;
  for (int read = 0; read < 3; ++read) {
    const char* token = nullptr;
    if (!TakeNumber(reading, SEPARATORS_X, NumberKind::INT, field.range, "", token)) {
      NoteMissing(reading, "3 whole numbers", read);
      all_given = false;
      break;
    }
    size[read] = TokenToInt(token);
  }
  // A zero product of three numbers is what the file format itself rejects;
  // a zero or negative count given any other way, or more cells than a cell
  // index can count, would leave the grid unusable just the same.
  if (!GridSizeUsable(size)) {
    ReaderMessage(reading.file, "wrong size of the grid! Size 1x1x1 used.\n");
    // The overflow note is made only when all three numbers were read and each is at least 1. That
    // leaves a product above INT32_MAX as the cause it names.
    if (all_given && size[0] >= 1 && size[1] >= 1 && size[2] >= 1)
      NoteProblem(reading, "more cells than a cell index can count");
    // Whatever was wrong, the grid falls back to one cell.
    size[0] = size[1] = size[2] = 1;
  }
}

void ReadSeed(DirectiveReading& reading) {
  const char* token = nullptr;
  // Being read as LONG, a seed of any 64-bit size counts as a number in a check, but one beyond 32
  // bits is noted as out of range.
  if (!TakeNumber(reading, SEPARATORS_A, NumberKind::LONG, INT32_RANGE, "", token)) {
    NoteMissing(reading, "a whole number", 0);
    return;
  }
  // Read as 64 bits on every system (a Windows long has 32), so that a seed beyond 32 bits
  // keeps the same low bits, and so the same rays, everywhere.
  SeedScene(reading.file.scene, static_cast<std::int32_t>(std::strtoll(token, nullptr, 10)));
}

void ReadObstacles(DirectiveReading& reading) {
  const char* name = TakeWord(reading);
  if (name == nullptr) {
    NoteProblem(reading, "needs a file name");
    return;
  }
  // The check keeps the name even when the file is not opened.
  if (reading.file.check != nullptr) reading.file.check->obstacles = name;
  if (!reading.file.open_named_files) return;
  LightScene& scene = reading.file.scene;
  PrimitiveTarget target = {&scene.settings, &scene.file_primitives, &scene.field_primitives, {},
                            scene.messages,  scene.preprocess};
  ReadPrimitiveFile(name, 1, target);
  // Only the first failure is kept; a later failing directive does not replace it.
  if (!target.status.ok() && reading.file.status.ok()) reading.file.status = target.status;
}

void ReadSkyFileName(DirectiveReading& reading) {
  const char* name = TakeWord(reading);
  if (name == nullptr) {
    NoteProblem(reading, "needs a file name");
    return;
  }
  if (reading.file.check != nullptr) reading.file.check->sky_file = name;
  LightScene& scene = reading.file.scene;
  // sky_loaded is set only when ReadSkyFile reports success.
  if (reading.file.open_named_files && ReadSkyFile(scene.sky, name, scene.messages))
    scene.settings.sky_loaded = true;
}

void ReadLeafMaterialTop(DirectiveReading& reading) {
  // Material 0 holds the leaf top and material 1 the leaf bottom.
  NotePerSampleValues(reading);
  ReadMaterial(reading, 0);
}

void ReadLeafMaterialBottom(DirectiveReading& reading) {
  NotePerSampleValues(reading);
  ReadMaterial(reading, 1);
}

void ReadNewMaterial(DirectiveReading& reading) {
  // A full table is refused before the line is marked as per-sample, so an ignored material does
  // not count as one.
  if (reading.file.scene.settings.material_count >= MAX_MATERIALS) {
    ReaderMessage(reading.file, "cannot add new material.\n");
    NoteProblem(reading, "the table of 256 materials is full; the directive is ignored");
    return;
  }
  NotePerSampleValues(reading);
  // The new material takes the count before the increment. For example, with 2 materials it is
  // written to index 2 and the count becomes 3.
  const int index = reading.file.scene.settings.material_count++;
  ReadMaterial(reading, index);
}

void ReadSpectrumSamples(DirectiveReading& reading) {
  int samples = 0;
  if (!TakeWholeNumber(reading, samples)) return;
  // Every per-sample table holds MAX_SPECTRUM_SAMPLES entries.
  int used = samples;
  // Out-of-range counts are clamped: 0 or less becomes 1, and more than MAX_SPECTRUM_SAMPLES
  // becomes that maximum.
  if (samples < 1 || samples > MAX_SPECTRUM_SAMPLES) {
    used = samples < 1 ? 1 : MAX_SPECTRUM_SAMPLES;
    ReaderMessage(reading.file, "spectrum samples must be from 1 to %d! %d used.\n",
                  MAX_SPECTRUM_SAMPLES, used);
  }
  // An earlier per-sample line is a problem only if the count used now differs from the one it was
  // read with.
  if (reading.file.per_sample_line != 0 && used != reading.file.scene.settings.spectrum_samples) {
    NoteProblem(reading, "must come before line " + std::to_string(reading.file.per_sample_line) +
                             ", which already read values for " +
                             std::to_string(reading.file.scene.settings.spectrum_samples) +
                             " sample(s)");
  }
  reading.file.scene.settings.spectrum_samples = used;
}

void ReadSourceSpectrum(DirectiveReading& reading) {
  static constexpr ValueRange WAVELENGTHS = Above(0);
  NotePerSampleValues(reading);
  const int samples = reading.file.scene.settings.spectrum_samples;
  // Reads one wavelength and one intensity per sample. If samples is 3 and the line has 4 numbers,
  // the third wavelength is missing and the note reads "needs 6 numbers ..., found 4". Samples
  // read before the gap stay stored.
  for (int i = 0; i < samples; ++i) {
    const std::string sample = "sample " + std::to_string(i + 1);
    const char* token = nullptr;
    if (!TakeNumber(reading, SEPARATORS_A, NumberKind::FLOAT, WAVELENGTHS, sample + " wavelength",
                    token)) {
      NoteMissing(
          reading,
          std::to_string(2 * samples) + " numbers (a wavelength and an intensity per sample)",
          2 * i);
      return;
    }
    reading.file.scene.settings.source_spectrum[i].wavelength = TokenToFloat(token);
    if (!TakeNumber(reading, SEPARATORS_A, NumberKind::FLOAT, INTENSITIES, sample + " intensity",
                    token)) {
      NoteMissing(
          reading,
          std::to_string(2 * samples) + " numbers (a wavelength and an intensity per sample)",
          2 * i + 1);
      return;
    }
    reading.file.scene.settings.source_spectrum[i].intensity = TokenToFloat(token);
  }
}

void ReadRaysFromObjects(DirectiveReading& reading) {
  // Without a word nothing more is read. An unknown word still goes on to the exponent, and a
  // missing exponent leaves the earlier one in place.
  if (!TakeSwitchWord(reading)) return;
  // The exponent is read whatever the word was.
  const char* token = nullptr;
  if (!TakeNumber(reading, SEPARATORS_A, NumberKind::FLOAT,
                  DIRECTIVES[reading.index].settings[1].range, "the emission exponent", token))
    return;
  reading.file.scene.settings.default_emission_exponent = TokenToFloat(token);
}

void ReadMaterialParameter(DirectiveReading& reading) {
  int parameter = 0;
  if (!TakeWholeNumber(reading, parameter)) return;
  // The file counts parameters from 1.
  reading.file.scene.settings.material_parameter = parameter > INT_MIN ? parameter - 1 : INT_MIN;
}

void ReadNumberOfRuns(DirectiveReading& reading) {
  // A count below 1, such as 0 or -5, becomes 1.
  if (!TakeWholeNumber(reading, reading.file.scene.settings.number_of_runs)) return;
  if (reading.file.scene.settings.number_of_runs < 1)
    reading.file.scene.settings.number_of_runs = 1;
}

// Anything but a whole number from 0 to MAX_THREADS would start no thread or
// too many, so it gets a message and the rays stay one sequential stream.
void ReadThreads(DirectiveReading& reading) {
  // Because TakeNumber tests a token only in a check, this reader tests it again itself. A bad
  // value, such as "4.5" or one outside the range, falls back to the setting's default.
  const SettingField& field = DIRECTIVES[reading.index].settings[0];
  const char* token = nullptr;
  if (!TakeNumber(reading, SEPARATORS_A, NumberKind::INT, field.range, "", token)) {
    NoteMissing(reading, "a whole number", 0);
    return;
  }
  double threads = 0;
  if (!WholeNumber(token, NumberKind::INT, threads) || !InRange(field.range, threads)) {
    ReaderMessage(reading.file,
                  "threads must be a whole number from 0 (every core) to %d, not %s! One "
                  "sequential stream used.\n",
                  MAX_THREADS, token);
    reading.file.scene.settings.threads = static_cast<int>(field.defaults[0]);
    return;
  }
  reading.file.scene.settings.threads = static_cast<int>(threads);
}

void ReadLightSource(DirectiveReading& reading) {
  // The table is checked before anything is written, so the 51st source changes nothing.
  if (reading.file.scene.settings.light_source_count >= MAX_LIGHT_SOURCES) {
    ReaderMessage(reading.file, "too many light sources. Ignored.\n");
    NoteProblem(reading, "there are already 50 light sources; this one is ignored");
    return;
  }
  LightSource& source =
      reading.file.scene.settings.light_sources[reading.file.scene.settings.light_source_count];
  // The slot past the last source is cleared and filled. The count rises only at the end, so a
  // line that stops early leaves a slot the next source overwrites.
  source.direction[0] = source.direction[1] = source.direction[2] = 0.0f;
  source.weight = 1.0f;
  const std::string needed = "4 numbers (a direction towards the light and an intensity)";
  const char* token = nullptr;
  for (int i = 0; i < 3; ++i) {
    if (!TakeNumber(reading, SEPARATORS_A, NumberKind::FLOAT, ANY_VALUE, "", token)) {
      NoteMissing(reading, needed, i);
      return;
    }
    source.direction[i] = TokenToFloat(token);
  }
  // The intensity is split with SEPARATORS_X, unlike the three direction numbers.
  if (!TakeNumber(reading, SEPARATORS_X, NumberKind::FLOAT, SOURCE_INTENSITIES, "the intensity",
                  token)) {
    NoteMissing(reading, needed + "; no light source is added", 3);
    return;
  }
  source.weight = TokenToFloat(token);
  // A zero direction is noted, but the source is still added.
  if (source.direction[0] == 0.0f && source.direction[1] == 0.0f && source.direction[2] == 0.0f)
    NoteProblem(reading, "the direction 0 0 0 points nowhere");
  ++reading.file.scene.settings.light_source_count;
}

}  // namespace lumvera
