// The per-organ table of a run, printed aligned or written as CSV.
#include "tools/reports/organ_table.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "model/settings.h"
#include "tools/reports/csv_cell.h"

namespace lumvera {

namespace {

// Formats one value with a printf format, "%g" by default.
std::string Number(double value, const char* format = "%g") {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// Three digits tell a leaf's share apart; two are all a noise estimate is worth.
std::string Known(double value, const char* format, const char* missing) {
  // A negative value means unknown, as for relative and noise_percent, which start at -1, and it
  // shows as missing.
  return value >= 0 ? Number(value, format) : missing;
}

// Keeps the sample count from 1 to MAX_SPECTRUM_SAMPLES, so a count of zero or less still gives
// one light column.
int ClampedSamples(int samples) { return std::clamp(samples, 1, MAX_SPECTRUM_SAMPLES); }

// Characters of UTF-8 text: every byte but the continuation bytes of a character.
std::size_t DisplayWidth(const std::string& text) {
  std::size_t width = 0;
  // Continuation bytes have the form 10xxxxxx; counting every other byte counts characters, so a
  // multi-byte character takes width 1.
  for (char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

}  // namespace

std::vector<std::string> OrganTableHeader(const OrganTable& table) {
  std::vector<std::string> cells = {"organ", "area"};
  cells.insert(cells.end(), table.value_names.begin(), table.value_names.end());
  cells.push_back("absorbed per area");
  cells.push_back("relative");
  cells.push_back("noise %");
  // OrganTableCells must add the same physical columns in the same order, because the printer and
  // the CSV line up cells with this header by position.
  if (!table.physical_unit.empty()) {
    cells.push_back("area (m\xc2\xb2)");
    cells.push_back("absorbed (" + table.physical_unit + ")");
    cells.push_back("absorbed per m\xc2\xb2 (" + table.physical_unit + ")");
  }
  return cells;
}

std::vector<std::string> OrganTableCells(const OrganTable& table, const OrganRow& row,
                                         const char* missing) {
  std::vector<std::string> cells = {row.name, Number(row.area)};
  for (std::size_t i = 0; i < table.value_names.size(); ++i)
    cells.push_back(row.answered && i < row.values.size() ? row.values[i] : missing);
  cells.push_back(row.answered ? Number(row.absorbed_per_area) : missing);
  cells.push_back(row.answered ? Known(row.relative, "%.3g", missing) : missing);
  cells.push_back(row.answered ? Known(row.noise_percent, "%.2g", missing) : missing);
  if (!table.physical_unit.empty()) {
    // The area in m² is shown even for an organ without answer; the light columns are not.
    cells.push_back(Number(row.area_m2));
    cells.push_back(row.answered ? Number(row.absorbed) : missing);
    cells.push_back(row.answered ? Number(row.absorbed_per_m2) : missing);
  }
  return cells;
}

std::vector<std::string> AnswerValueNames(int spectrum_samples, int number_of_runs) {
  const int samples = ClampedSamples(spectrum_samples);
  std::vector<std::string> names;
  if (number_of_runs <= 1) {
    for (int k = 1; k <= samples; ++k) names.push_back("light " + std::to_string(k));
    return names;
  }
  // With several runs the answer starts with the ratio and its sd, then holds a mean and an sd for
  // each sample.
  names = {"ratio", "ratio sd"};
  for (int k = 1; k <= samples; ++k) {
    names.push_back("mean " + std::to_string(k));
    names.push_back("sd " + std::to_string(k));
  }
  return names;
}

double AbsorbedPerArea(const AnswerSlots& answer, int spectrum_samples, int number_of_runs,
                       double area) {
  const int samples = ClampedSamples(spectrum_samples);
  double light = 0;
  for (int k = 0; k < samples; ++k) {
    // Only the means are summed: with 2 samples and 3 runs, slots 2 and 4. Slots past the answer's
    // count are skipped, so a short answer sums what it has.
    const int slot = number_of_runs > 1 ? 2 + 2 * k : k;
    if (slot < answer.count) light += answer.value[slot];
  }
  // An area of zero or less gives 0 instead of a division.
  return area > 0 ? light / area : 0;
}

OrganTable MakeOrganTable(const std::vector<Organ>& organs, const std::vector<OrganAnswer>& answers,
                          int spectrum_samples, int number_of_runs) {
  OrganTable table;
  table.value_names = AnswerValueNames(spectrum_samples, number_of_runs);
  for (std::size_t o = 0; o < organs.size(); ++o) {
    OrganRow row;
    row.name = organs[o].name;
    row.area = organs[o].area;
    // Answers are matched to organs by index. An organ past the end of answers, or one not
    // answered, stays unanswered with no values.
    if (o < answers.size() && answers[o].answered) {
      const AnswerSlots& slots = answers[o].slots;
      row.answered = true;
      // An unset slot becomes "", so it shows as blank and not as missing. MAX_ANSWER_PARAMETERS
      // bounds the read.
      for (int i = 0; i < slots.count && i < MAX_ANSWER_PARAMETERS; ++i)
        row.values.push_back(slots.set[i] ? Number(slots.value[i]) : "");
      // The relative value, the noise and the physical fields keep their defaults here and are
      // filled in by the caller.
      row.absorbed_per_area = AbsorbedPerArea(slots, spectrum_samples, number_of_runs, row.area);
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

void PrintOrganTable(std::FILE* out, const OrganTable& table) {
  std::vector<std::vector<std::string>> lines = {OrganTableHeader(table)};
  for (const OrganRow& row : table.rows) lines.push_back(OrganTableCells(table, row, "-"));
  // The header fixes the column count, because each row's cells come from the same table and have
  // as many columns.
  std::vector<std::size_t> widths(lines[0].size(), 0);
  for (const auto& line : lines)
    for (std::size_t c = 0; c < line.size(); ++c)
      widths[c] = std::max(widths[c], DisplayWidth(line[c]));
  for (const auto& line : lines) {
    std::string text;
    for (std::size_t c = 0; c < line.size(); ++c) {
      // Names to the left, numbers to the right.
      const std::string pad(widths[c] - DisplayWidth(line[c]), ' ');
      if (c > 0) text += "  ";
      text += c == 0 ? line[c] + pad : pad + line[c];
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::fprintf(out, "%s\n", text.c_str());
  }
}

bool WriteOrganCsv(const std::string& path, const OrganTable& table, std::string& error) {
  // Mode "w" creates the file or truncates an existing one.
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    // errno is read right after the failed fopen, before another call can change it.
    error = "cannot write the CSV file " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  auto write_line = [out](const std::vector<std::string>& cells) {
    for (std::size_t c = 0; c < cells.size(); ++c)
      std::fprintf(out, "%s%s", c > 0 ? "," : "", CsvCell(cells[c]).c_str());
    std::fprintf(out, "\n");
  };
  write_line(OrganTableHeader(table));
  // "" as missing leaves an organ without answer with empty fields.
  for (const OrganRow& row : table.rows) write_line(OrganTableCells(table, row, ""));
  // Buffered writes can fail only when the file is closed, so a failed fclose also counts as a
  // failed write.
  if (std::fclose(out) != 0) {
    error = "cannot write the CSV file " + path;
    return false;
  }
  return true;
}

}  // namespace lumvera
