// Reads each numeric directive's arguments as Lumvera does, token by token, and compares
// what it takes with what the line holds.
#include "specification/number_reading_check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "model/settings.h"
#include "specification/directive_table.h"
#include "text/tokenizer.h"

namespace lumvera {

namespace {

// The separators of each number a directive reads from its own line, in order; empty for
// a directive without numbers (switches, choices, file names).
std::vector<const char*> NumberSeparators(const Directive& directive, int samples) {
  const char* set = SeparatorCharacters(directive.separators);
  if (directive.read == ReadLeafMaterialTop || directive.read == ReadLeafMaterialBottom ||
      directive.read == ReadNewMaterial)
    return std::vector<const char*>(5, MATERIAL_SEPARATORS);
  if (directive.read == ReadGridSize) return std::vector<const char*>(3, SEPARATORS_X);
  if (directive.read == ReadLightSource)
    return {SEPARATORS_A, SEPARATORS_A, SEPARATORS_A, SEPARATORS_X};
  if (directive.read == ReadSourceSpectrum)
    return std::vector<const char*>(2 * static_cast<std::size_t>(samples), SEPARATORS_A);
  // A word first, then the emission exponent.
  if (directive.read == ReadRaysFromObjects) return {SEPARATORS_A, SEPARATORS_A};
  if (directive.read == ReadSeed || directive.read == ReadSpectrumSamples ||
      directive.read == ReadMaterialParameter || directive.read == ReadNumberOfRuns ||
      directive.read == ReadThreads)
    return {SEPARATORS_A};
  if (directive.read != ReadNumberArguments) return {};
  std::vector<const char*> separators;
  for (const SettingField& field : directive.settings) {
    if (field.name == nullptr) continue;
    const bool three = field.type == SettingType::INT3 || field.type == SettingType::FLOAT3;
    separators.insert(separators.end(), three ? 3 : 1, set);
  }
  return separators;
}

bool IsMaterial(const Directive& directive) {
  return directive.read == ReadLeafMaterialTop || directive.read == ReadLeafMaterialBottom ||
         directive.read == ReadNewMaterial;
}

std::string Trimmed(std::string text) {
  const std::size_t end = text.find_last_not_of(" \t\r\n");
  text.erase(end == std::string::npos ? 0 : end + 1);
  text.erase(0, std::min(text.size(), text.find_first_not_of(" \t:")));
  return text;
}

std::string NumberText(const char* token) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(TokenToFloat(token)));
  return text;
}

// A comma or semicolon right before a digit group that starts with 0 and goes on with a
// digit ("0,08", "1,05"): no list of numbers is written so, a decimal comma is.
bool HasDecimalComma(const std::string& text) {
  for (std::size_t i = 1; i + 2 < text.size(); ++i) {
    if ((text[i] == ',' || text[i] == ';') &&
        std::isdigit(static_cast<unsigned char>(text[i - 1])) && text[i + 1] == '0' &&
        std::isdigit(static_cast<unsigned char>(text[i + 2])))
      return true;
  }
  return false;
}

// Whether a token starts as a number does: a digit, or a sign or point before one.
bool LooksNumeric(const char* token) {
  const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  if (*token == '+' || *token == '-') ++token;
  if (*token == '.') ++token;
  return digit(*token);
}

// What Lumvera reads from arguments, or "" when it reads the line as it looks. Words after
// the numbers (a note the user left there) are ignored by Lumvera and change no number.
std::string Misreading(const std::string& arguments, const std::vector<const char*>& separators,
                       bool first_is_word) {
  std::string copy = arguments;
  char* cursor = copy.data();
  std::string read;
  for (std::size_t i = 0; i < separators.size(); ++i) {
    const char* token = NextToken(&cursor, separators[i]);
    if (token == nullptr) break;
    read += (read.empty() ? "" : " ") + (i == 0 && first_is_word ? token : NumberText(token));
  }
  std::string ignored;
  bool numbers_ignored = false;
  for (const char* token = NextToken(&cursor, MATERIAL_SEPARATORS); token != nullptr;
       token = NextToken(&cursor, MATERIAL_SEPARATORS)) {
    ignored += (ignored.empty() ? "" : " ") + std::string(token);
    numbers_ignored = numbers_ignored || LooksNumeric(token);
  }
  if (!numbers_ignored && !HasDecimalComma(arguments)) return "";
  const std::string shown = Trimmed(arguments);
  return "Lumvera reads '" + shown + "' as " + (read.empty() ? "nothing" : read) +
         (ignored.empty() ? "" : " and ignores '" + ignored + "'") +
         ", since a comma separates numbers for it; write numbers without thousands "
         "separators and decimals with a point (100000, 0.08)";
}

}  // namespace

std::vector<SpecificationProblem> MisreadNumbers(const std::string& text) {
  std::vector<SpecificationProblem> problems;
  std::istringstream in(text);
  std::string line;
  int line_number = 0;
  int samples = 1;
  int sample_lines_left = 0;  // further lines of a material, one per spectrum sample
  std::string material;       // the keyword of that material
  while (std::getline(in, line)) {
    ++line_number;
    if (IsCommentLine(line.c_str())) continue;
    std::string copy = line;
    char* cursor = copy.data();
    const char* name = NextToken(&cursor, NAME_SEPARATORS);
    if (name == nullptr) continue;
    const std::string arguments = line.substr(static_cast<std::size_t>(cursor - copy.data()));
    if (sample_lines_left > 0) {
      --sample_lines_left;
      const std::string misread =
          Misreading(arguments, std::vector<const char*>(5, MATERIAL_SEPARATORS), false);
      if (!misread.empty()) problems.push_back({line_number, material + ": " + misread});
      continue;
    }
    const int index = FindDirective(name);
    if (index < 0) continue;
    const Directive& directive = DIRECTIVES[index];
    const std::vector<const char*> separators = NumberSeparators(directive, samples);
    if (separators.empty()) continue;
    const std::string misread =
        Misreading(arguments, separators, directive.read == ReadRaysFromObjects);
    if (!misread.empty()) problems.push_back({line_number, std::string(name) + ": " + misread});
    if (directive.read == ReadSpectrumSamples) {
      std::string value = arguments;
      char* at = value.data();
      const char* token = NextToken(&at, SEPARATORS_A);
      if (token != nullptr) samples = std::clamp(TokenToInt(token), 1, MAX_SPECTRUM_SAMPLES);
    }
    if (IsMaterial(directive)) {
      sample_lines_left = samples - 1;
      material = name;
    }
  }
  return problems;
}

}  // namespace lumvera
