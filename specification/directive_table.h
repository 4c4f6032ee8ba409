// The directives of the specification file, one row each: what the reader does
// with a line, the defaults of the settings, what lumvera-run accepts and what
// the reference page says all come from this one table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lumvera {

struct DirectiveReading;
struct LightScene;

// The record that holds a setting.
enum class SettingRecord : std::uint8_t { SETTINGS, GRID };

// How a setting's value is stored.
enum class SettingType : std::uint8_t {
  BOOL,
  INT8,
  INT,
  FLOAT,
  INT3,
  FLOAT3,
  SPECTRUM,  // a (wavelength, intensity) pair per spectrum sample
  MATERIAL,  // a material table entry, the same five numbers for every sample
};

// The values a number may take. Without bounds every number is accepted.
struct ValueRange {
  double low;
  double high;
  bool has_low;
  bool has_high;
  bool low_open;   // the low bound itself is not accepted
  bool high_open;  // nor the high one
};

inline constexpr ValueRange ANY_VALUE = {0, 0, false, false, false, false};
constexpr ValueRange AtLeast(double low) { return {low, 0, true, false, false, false}; }
constexpr ValueRange Above(double low) { return {low, 0, true, false, true, false}; }
constexpr ValueRange Between(double low, double high) {
  return {low, high, true, true, false, false};
}

// One setting a directive writes, with the value it has before the file is read.
struct SettingField {
  const char* name;  // the field's name in FieldSettings or Grid
  SettingRecord record;
  std::size_t offset;
  SettingType type;
  float defaults[5];  // one value (or each of a vector's values), a pair or a material
  ValueRange range;   // of the numbers the file gives for it
};

// Separator sets of the arguments: set A, and set A with the letter x so that
// 10x10x5 reads as three numbers (set X).
enum class Separators : std::uint8_t { A, X };

struct Directive {
  const char* keyword;
  // Reads the arguments from the rest of the line and carries the directive out.
  void (*read)(DirectiveReading& reading);
  Separators separators;
  SettingField settings[2];  // name null where there are fewer
  // Words of a switch or a choice: a switch's words that change its setting,
  // and the words that name its default (accepted by the check, changing
  // nothing); a choice's words, coded 1, 2, 3... in this order.
  const char* words = nullptr;
  const char* default_words = nullptr;
  bool names_file = false;  // its argument is a file name, taken from the current directory
  // For the reference page.
  const char* arguments;               // what follows the name
  const char* units;                   // of the numbers; empty when they have none
  const char* default_note = nullptr;  // the default when the setting's value does not say it
  const char* effect;
};

// Number of directives the file understands.
constexpr int DIRECTIVE_COUNT = 27;

// Every directive; the reader matches names in this order.
extern const Directive DIRECTIVES[DIRECTIVE_COUNT];

// The row whose keyword is exactly name, or -1.
int FindDirective(const char* name);

// The keyword nearest to name (case aside, by edit distance), or null when none
// is near enough to be meant.
const char* NearestDirective(const std::string& name);

// Every setting of the table to its default (the three grid settings and the
// leaf materials included), and everything else in the settings record to zero.
void SetDefaultSettings(LightScene& scene);

// Where a setting lives in the scene's records.
void* SettingAddress(const SettingField& field, LightScene& scene);

// "from 1 to 5", "more than 0", ... ; empty when every number is accepted.
std::string RangeText(const ValueRange& range);
bool InRange(const ValueRange& range, double value);

// The default as written in the file ("2x2x2", "off", "parcinopy").
std::string DefaultText(const Directive& directive);

// The words of a list, one by one: the next word at *cursor, or empty at the end.
std::string NextWord(const char** cursor);
// Whether word is one of the blank-separated words of list.
bool IsListedWord(const char* list, const char* word);

}  // namespace lumvera
