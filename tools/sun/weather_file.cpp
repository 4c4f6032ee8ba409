// The weather file reader: a header that names the columns, then one row per time, each
// fault reported with its line.
#include "tools/sun/weather_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "tools/sun/text_fields.h"

namespace lumvera {

namespace {

// These are indexes into COLUMN_NAMES, QUANTITY_NAMES and Reader::field_of, with COLUMN_COUNT as
// their size, so a new column needs an entry in all three.
enum Column { TIME, GLOBAL, DIRECT, DIFFUSE, COLUMN_COUNT };

// The header's fields are lowered before they are compared with these names, so "Time" and
// "GLOBAL" match.
const char* const COLUMN_NAMES[COLUMN_COUNT] = {"time", "global", "direct", "diffuse"};
const char* const QUANTITY_NAMES[COLUMN_COUNT] = {
    "time", "global irradiance", "direct normal irradiance", "diffuse horizontal irradiance"};
// This sentence closes the message when time or global is missing from the header.
const char* const EXPECTED_COLUMNS =
    "expected the columns time and global, and optionally direct and diffuse";
const char* const UTF8_BYTE_ORDER_MARK = "\xef\xbb\xbf";

// Reader holds the state of one read. name and zone are references to the caller's objects, so
// those must outlive the Reader.
struct Reader {
  const std::string& name;
  const TimeZone& zone;
  long line_number = 0;
  char separator = ',';
  // ReadHeader fills this, and ReadRow uses it to pick each column's field from a row.
  int field_of[COLUMN_COUNT] = {-1, -1, -1, -1};  // field index of each column, -1 if absent
  // One more than the largest field index of any named column; a row with fewer fields is refused,
  // and extra fields are ignored.
  std::size_t fields_needed = 0;
  // The line of the last kept row, used in the out-of-order message. Rows skipped for a missing
  // value do not update it.
  long previous_line = 0;
  // any_row and last_time follow every row whose time was read, kept or skipped, so the shortest
  // spacing is measured across the skipped rows as well.
  bool any_row = false;  // skipped rows included
  Instant last_time{};
};

// This builds the "name:line: " prefix that leads every fault message.
std::string At(const Reader& reader, long line_number) {
  return reader.name + ":" + std::to_string(line_number) + ": ";
}

// Splits a line at the separator into fields without blanks or surrounding double quotes.
std::vector<std::string_view> SplitFields(std::string_view line, char separator) {
  // The line is split at every separator, even one inside quotes. An empty line gives one empty
  // field, "a,,b" gives three fields, and a trailing separator gives an empty last field.
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t end = line.find(separator);
    std::string_view field = TrimBlanks(line.substr(0, end));
    // Quotes are removed only when the trimmed field both starts and ends with one; a field that
    // is a lone '"' stays as it is.
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
      field = field.substr(1, field.size() - 2);
    }
    fields.push_back(field);
    if (end == std::string_view::npos) return fields;
    line.remove_prefix(end + 1);
  }
}

// Blank lines and lines whose first non-blank character is '#' are skipped, both before and after
// the header.
bool IsSkipped(std::string_view line) {
  const std::string_view trimmed = TrimBlanks(line);
  return trimmed.empty() || trimmed.front() == '#';
}

// Only ASCII letters are lowered, without any locale.
std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool ReadHeader(std::string_view line, Reader& reader, std::string& error) {
  // A single semicolon anywhere in the header makes ';' the separator for the whole file, for
  // example "time;global"; otherwise it is ','.
  reader.separator = line.find(';') != std::string_view::npos ? ';' : ',';
  const std::vector<std::string_view> fields = SplitFields(line, reader.separator);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string lower = Lower(fields[i]);
    // Each field is compared with all four names, and fields that match none are ignored.
    for (int column = 0; column < COLUMN_COUNT; ++column) {
      if (lower != COLUMN_NAMES[column]) continue;
      // A column named twice is a fault rather than letting the later field win.
      if (reader.field_of[column] >= 0) {
        error = At(reader, reader.line_number) + "the header names the column " +
                COLUMN_NAMES[column] + " twice";
        return false;
      }
      reader.field_of[column] = static_cast<int>(i);
      reader.fields_needed = std::max(reader.fields_needed, i + 1);
    }
  }
  // time and global are required; direct and diffuse are optional.
  for (int column : {TIME, GLOBAL}) {
    if (reader.field_of[column] < 0) {
      error = At(reader, reader.line_number) + "the header names no column " +
              COLUMN_NAMES[column] + ": " + EXPECTED_COLUMNS;
      return false;
    }
  }
  // direct and diffuse must be named together: a file with only one of them is refused.
  if ((reader.field_of[DIRECT] < 0) != (reader.field_of[DIFFUSE] < 0)) {
    error = At(reader, reader.line_number) + "the header names the column " +
            (reader.field_of[DIRECT] < 0 ? "diffuse without direct" : "direct without diffuse") +
            ": both parts of the light are given, or neither";
    return false;
  }
  return true;
}

// How an irradiance field reads.
enum class FieldReading { VALUE, CLIPPED, MISSING, FAULT };

FieldReading ReadIrradiance(std::string_view field, Column column, const Reader& reader,
                            double& value, std::string& error) {
  // Missing values are recognised before the comma is replaced, so a marker word never reaches
  // ReadDecimal.
  if (IsMissingValue(field)) return FieldReading::MISSING;
  std::string text(field);
  // A semicolon file from a spreadsheet in a European locale writes 12,5 for 12.5.
  if (reader.separator == ';') {
    for (char& c : text) {
      if (c == ',') c = '.';
    }
  }
  if (!ReadDecimal(text, value)) {
    error = At(reader, reader.line_number) + "the " + QUANTITY_NAMES[column] +
            " must be a number of W/m\xc2\xb2, not " + Quoted(field);
    return FieldReading::FAULT;
  }
  // Values below the floor are faults; values from the floor up to just under 0 become 0 and are
  // reported as CLIPPED, so -5 reads as 0.
  if (value < NEGATIVE_IRRADIANCE_FLOOR) {
    error = At(reader, reader.line_number) + "the " + QUANTITY_NAMES[column] +
            " must be -20 W/m\xc2\xb2 or more (values up to 0 are read as 0), not " +
            std::string(field);
    return FieldReading::FAULT;
  }
  if (value < 0) {
    value = 0;
    return FieldReading::CLIPPED;
  }
  return FieldReading::VALUE;
}

// Every row is counted, but only the first one's line is remembered.
void Count(long& rows, long& first_line, long line) {
  if (rows++ == 0) first_line = line;
}

bool ReadRow(std::string_view line, Reader& reader, WeatherData& data, std::string& error) {
  const std::vector<std::string_view> fields = SplitFields(line, reader.separator);
  if (fields.size() < reader.fields_needed) {
    error = At(reader, reader.line_number) + "expected at least " +
            std::to_string(reader.fields_needed) + " fields separated by \"" + reader.separator +
            "\", found " + std::to_string(fields.size());
    return false;
  }
  WeatherRow row;
  std::string problem;
  // The time is read in the file's zone when the field names no zone of its own.
  if (!ParseTimestamp(fields[reader.field_of[TIME]], reader.zone, row.time, problem)) {
    error = At(reader, reader.line_number) + problem;
    return false;
  }
  // The order check compares with the last kept row only, since rows skipped for a missing value
  // are not in data.rows.
  if (!data.rows.empty() && row.time <= data.rows.back().time) {
    error = At(reader, reader.line_number) + "each time must come after the one before it: " +
            FormatTimestamp(row.time, reader.zone) + " is not after " +
            FormatTimestamp(data.rows.back().time, reader.zone) + " on line " +
            std::to_string(reader.previous_line);
    return false;
  }
  row.line = reader.line_number;
  // Spacing is measured from the previous row whose time was read, kept or skipped. Rows at 10:00,
  // 11:00 (missing) and 12:00 give a shortest spacing of 1 h, not 2 h. A value of 0 means no
  // spacing has been found yet.
  if (reader.any_row) {
    const std::int64_t spacing = row.time.milliseconds - reader.last_time.milliseconds;
    if (data.shortest_spacing_milliseconds == 0 || spacing < data.shortest_spacing_milliseconds)
      data.shortest_spacing_milliseconds = spacing;
  }
  reader.any_row = true;
  reader.last_time = row.time;
  const int columns[] = {GLOBAL, DIRECT, DIFFUSE};
  double* values[] = {&row.global, &row.direct_normal, &row.diffuse_horizontal};
  bool clipped = false;
  bool missing = false;
  // Only global is read unless the file has parts; the loop takes the first one or all three
  // entries of columns and values.
  for (int c = 0; c < (data.has_parts ? 3 : 1); ++c) {
    const Column column = static_cast<Column>(columns[c]);
    // error is set only on FAULT, which returns at once. Reading goes on after MISSING, so a later
    // field can still fault the row.
    switch (ReadIrradiance(fields[reader.field_of[column]], column, reader, *values[c], error)) {
      case FieldReading::FAULT:
        return false;
      case FieldReading::CLIPPED:
        clipped = true;
        break;
      case FieldReading::MISSING:
        missing = true;
        break;
      case FieldReading::VALUE:
        break;
    }
  }
  // A row with a missing value is counted and dropped. It is not counted as clipped, and
  // previous_line keeps the line of the last kept row.
  if (missing) {
    Count(data.missing_rows, data.first_missing_line, reader.line_number);
    return true;
  }
  if (clipped) Count(data.clipped_rows, data.first_clipped_line, reader.line_number);
  data.rows.push_back(row);
  reader.previous_line = reader.line_number;
  return true;
}

}  // namespace

bool IsMissingValue(std::string_view text) {
  // The text is lowered before the comparison, so "NaN" and "NULL" match; an empty field counts as
  // missing.
  static const char* const WORDS[] = {"", "na", "n/a", "nan", "null", "none", "-", "--"};
  const std::string lower = Lower(text);
  for (const char* word : WORDS) {
    if (lower == word) return true;
  }
  double value = 0;
  // The no-data numbers are compared by value, so "-999.0" and "-9.99e2" match as well.
  return ReadDecimal(text, value) && (value == -999 || value == -9999 || value == -99999);
}

// The first note is always given and says where each row's light comes from; the clipped and
// missing notes appear only when their counts are above 0.
std::vector<std::string> WeatherNotes(const WeatherData& data, const std::string& name) {
  std::vector<std::string> notes;
  notes.push_back(name + ": " +
                  (data.has_parts
                       ? "the light of each row is its direct (normal) and diffuse (horizontal) "
                         "columns; its global column is only compared with them"
                       : "the light of each row is its global column, split into direct and "
                         "diffuse by the correlation of Erbs, Klein and Duffie"));
  if (data.clipped_rows > 0)
    notes.push_back(name + ": " + std::to_string(data.clipped_rows) +
                    (data.clipped_rows == 1 ? " row has" : " rows have") +
                    " an irradiance from -20 W/m\xc2\xb2 to below 0, read as 0 (the first on "
                    "line " +
                    std::to_string(data.first_clipped_line) + ")");
  if (data.missing_rows > 0)
    notes.push_back(name + ": " + std::to_string(data.missing_rows) +
                    (data.missing_rows == 1 ? " row is" : " rows are") +
                    " skipped for a missing value (the first on line " +
                    std::to_string(data.first_missing_line) +
                    "); the light between the rows around a gap is taken as a straight line");
  return notes;
}

bool ReadWeather(std::istream& in, const std::string& name, const TimeZone& zone, WeatherData& data,
                 std::string& error) {
  Reader reader{name, zone};
  // Rows are gathered into a local WeatherData, and data is assigned only on success, so a failed
  // read leaves the caller's data as it was.
  WeatherData read;
  bool have_header = false;
  std::string line;
  while (std::getline(in, line)) {
    ++reader.line_number;
    // This drops the '\r' of CRLF line endings, so such files read like LF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The mark is removed only on the first line, and before the skip test, so a header that
    // follows it is still recognised.
    if (reader.line_number == 1 && line.compare(0, 3, UTF8_BYTE_ORDER_MARK) == 0) line.erase(0, 3);
    if (IsSkipped(line)) continue;
    if (!have_header) {
      if (!ReadHeader(line, reader, error)) return false;
      have_header = true;
      // has_parts is set before any row is read, because ReadRow decides from it how many columns
      // to read.
      read.has_parts = reader.field_of[DIRECT] >= 0;
    } else if (!ReadRow(line, reader, read, error)) {
      return false;
    }
  }
  if (!have_header) {
    // line_number + 1 points just past the last line, where the end of the file was found.
    error = At(reader, reader.line_number + 1) +
            "expected a header line naming the columns time and global, found the end of the "
            "file";
    return false;
  }
  // This check comes before the general empty case, so a file whose every row misses a value gets
  // its own message.
  if (read.rows.empty() && read.missing_rows > 0) {
    error =
        At(reader, reader.line_number + 1) + "every row misses a value; there is no light to read";
    return false;
  }
  if (read.rows.empty()) {
    error = At(reader, reader.line_number + 1) +
            "expected rows of a time and irradiances in W/m\xc2\xb2 after the header, found the "
            "end of the file";
    return false;
  }
  data = std::move(read);
  return true;
}

bool ReadWeatherFile(const std::string& path, const TimeZone& zone, WeatherData& data,
                     std::string& error) {
  std::error_code ignored;
  // A directory gets its own message. If the check itself fails, the error is ignored and opening
  // the file reports the problem instead.
  if (std::filesystem::is_directory(path, ignored)) {
    error = path + ": is a directory, not a weather file";
    return false;
  }
  // Binary mode hands over each '\r' unchanged, and ReadWeather removes it.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    // errno is read right after the failed open, and strerror gives the system's text for it.
    error = path + ": cannot open the weather file (" + std::strerror(errno) + ")";
    return false;
  }
  return ReadWeather(file, path, zone, data, error);
}

}  // namespace lumvera
