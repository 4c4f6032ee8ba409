// The light model as the lines of a specification file, read with the field
// program's directive table.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "lumvera/lumvera.h"
#include "lumvera/specification_value.h"
#include "specification/directive_table.h"

namespace lumvera {

namespace {

// "leaf material (top)" -> "leaf_material_top".
std::string KeywordName(const std::string& keyword) {
  // Letters and digits are kept in lower case, and a space or underscore becomes one underscore
  // only after some kept character and not after another underscore. Every other character is
  // dropped, so "Ray  Density" and "ray_density" both give "ray_density".
  std::string name;
  for (char c : keyword) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      name += static_cast<char>(std::tolower(u));
    } else if ((c == ' ' || c == '_') && !name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

}  // namespace

// Even an empty specification is parsed, so value_ is set before any accessor dereferences it.
Specification::Specification() { Parse(); }

Specification Specification::FromText(const std::string& text, const std::string& base_directory) {
  Specification spec;
  spec.text_ = text;
  spec.base_directory_ = base_directory;
  // Text without a final line end gets one, so that a line appended later by Add starts on its own
  // line.
  if (!spec.text_.empty() && spec.text_.back() != '\n') spec.text_ += '\n';
  spec.Parse();
  return spec;
}

Status Specification::FromFile(const std::string& path, Specification& out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {StatusCode::NOT_FOUND, "cannot open the specification file " + path};
  std::ostringstream text;
  text << file.rdbuf();
  // Its files are named from where it lies, wherever the program runs.
  std::string folder = std::filesystem::path(path).parent_path().string();
  // A bare file name such as "spec.txt" has an empty parent path and so takes "." as its base
  // directory.
  out = FromText(text.str(), folder.empty() ? "." : folder);
  return {};
}

void Specification::SetBaseDirectory(const std::string& directory) {
  base_directory_ = directory;
  // Parsing reads the whole text again against the new directory, because the settings that name
  // files depend on it.
  Parse();
}

void Specification::Add(const std::string& keyword, const std::string& value) {
  // Each directive is appended to the text as one more "keyword: value" line, and the whole text
  // is parsed again.
  text_ += keyword + ": " + value + "\n";
  Parse();
}

std::string Specification::KeywordOf(const std::string& name, std::string* nearest) {
  const std::string wanted = KeywordName(name);
  for (const Directive& directive : DIRECTIVES) {
    // The normalised forms are compared, but the table's own spelling is returned, so
    // "Ray_Density" gives "ray density".
    if (KeywordName(directive.keyword) == wanted) return directive.keyword;
  }
  if (nearest != nullptr) {
    // The nearest directive by its own words, so that "raydensity" finds "ray density".
    std::string spaced = wanted;
    for (char& c : spaced)
      if (c == '_') c = ' ';
    // When no directive is near, the nearest name is set to the empty string.
    const char* found = NearestDirective(spaced);
    *nearest = found != nullptr ? found : "";
  }
  // The empty string means that no directive matched.
  return "";
}

std::vector<LineProblem> Specification::ProblemLines() const {
  std::vector<LineProblem> lines;
  for (const SpecificationProblem& problem : value_->spec.check.problems)
    lines.push_back({problem.line, problem.text});
  return lines;
}

std::vector<std::string> Specification::Problems() const {
  std::vector<std::string> problems;
  for (const SpecificationProblem& problem : value_->spec.check.problems)
    problems.push_back("line " + std::to_string(problem.line) + ": " + problem.text);
  return problems;
}

int Specification::SpectrumSamples() const { return value_->spec.settings.spectrum_samples; }
int Specification::NumberOfRuns() const { return value_->spec.settings.number_of_runs; }
double Specification::RayDensity() const { return value_->spec.settings.ray_density; }
int Specification::MaterialParameter() const { return value_->spec.settings.material_parameter; }
int Specification::MaterialCount() const { return value_->spec.settings.material_count; }

bool Specification::GivesDomain() const {
  const SpecificationCheck& check = value_->spec.check;
  // A directive_lines entry is the line a directive was read on, with 0 when it was absent, so
  // either directive counts as giving the domain.
  return check.directive_lines[FindDirective("domain size")] != 0 ||
         check.directive_lines[FindDirective("position")] != 0;
}

void Specification::Parse() {
  // The parse result is built in a fresh value and only then moved into value_, so value_ changes
  // only once the parse has returned.
  auto value = std::make_shared<Value>();
  value->spec = LightSpecificationFromText(text_, base_directory_);
  value_ = std::move(value);
}

}  // namespace lumvera
