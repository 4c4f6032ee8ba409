// The sky table: the sky file reader, the draw of a direction towards the sky
// in proportion to the cumulative weights, and the lookup of the sky's value.
#include "light/sky.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "light/random.h"
#include "model/angles.h"
#include "model/message.h"
#include "text/tokenizer.h"

namespace lumvera {

namespace {

// Sky file lines are read in pieces of at most this many characters.
constexpr int SKY_LINE_LENGTH = 1023;
// Separators of the header ("10x4", "10 4", "10,4") and of a sample line.
constexpr const char* HEADER_SEPARATORS = " ,x\n";
constexpr const char* SAMPLE_SEPARATORS = " ,\n";
// Larger tables are refused as if memory had run out (a table of this size
// already takes a gigabyte).
constexpr std::int64_t MAX_SKY_SAMPLES = std::int64_t{1} << 27;

// Where the lines come from: an open file, or a text in memory read from `at`.
struct SkyLines {
  std::FILE* file;
  const std::string* text;
  std::size_t at;
};

// Reads the next piece of a line, as fgets reads it; false at the end.
bool ReadSkyLine(SkyLines& lines, char* line) {
  if (lines.file != nullptr) return std::fgets(line, SKY_LINE_LENGTH + 1, lines.file) != nullptr;
  const std::string& text = *lines.text;
  if (lines.at >= text.size()) return false;
  std::size_t n = 0;
  while (n < static_cast<std::size_t>(SKY_LINE_LENGTH) && lines.at < text.size()) {
    line[n++] = text[lines.at++];
    if (line[n - 1] == '\n') break;
  }
  line[n] = '\0';
  return true;
}

// Reads samples_per_row x rows sample lines into samples; prints the message
// of the first one that is missing or empty and returns false.
bool ReadSkySamples(SkyLines& file, int samples_per_row, int rows, SkySample* samples,
                    const MessageSink& messages) {
  char line[SKY_LINE_LENGTH + 1];
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < samples_per_row; ++i) {
      bool found = false;
      while (ReadSkyLine(file, line)) {
        if (line[0] != '\n' && line[0] != '#') {
          found = true;
          break;
        }
      }
      if (!found) {
        Tell(messages, MessageLevel::WARNING, "Sample [%d,%d] not found!\n", i, j);
        return false;
      }
      // A line without a token is left as it was read, for the message.
      char* cursor = line;
      const char* token = NextToken(&cursor, SAMPLE_SEPARATORS);
      if (token == nullptr) {
        Tell(messages, MessageLevel::WARNING, "Sample [%d,%d] line empty:%s?\n", i, j, line);
        return false;
      }
      SkySample& sample = samples[static_cast<std::int64_t>(j) * samples_per_row + i];
      sample.cumulative = TokenToFloat(token);
      sample.radiance = 1.0f;
      if ((token = NextToken(&cursor, SAMPLE_SEPARATORS)) != nullptr) {
        sample.radiance = TokenToFloat(token);
      }
    }
  }
  return true;
}

bool ReadSkyLines(SkyTable& sky_table, SkyLines& file, const char* name,
                  const MessageSink& messages) {
  char line[SKY_LINE_LENGTH + 1];
  bool have_header = false;
  while (ReadSkyLine(file, line)) {
    if (line[0] != '#') {
      have_header = true;
      break;
    }
  }
  if (!have_header) {
    Tell(messages, MessageLevel::WARNING, "Unexpected end of file %s. File empty?\n", name);
    return false;
  }
  char* cursor = line;
  const char* token = NextToken(&cursor, HEADER_SEPARATORS);
  if (token == nullptr) {
    Tell(messages, MessageLevel::WARNING, "Cannot read the number of samples from file %s.\n",
         name);
    return false;
  }
  const int samples_per_row = TokenToInt(token);
  int rows = 1;
  if ((token = NextToken(&cursor, HEADER_SEPARATORS)) != nullptr) rows = TokenToInt(token);
  // A count below 1 gives no table at all; it is no number of samples.
  if (samples_per_row < 1 || rows < 1) {
    Tell(messages, MessageLevel::WARNING, "Cannot read the number of samples from file %s.\n",
         name);
    return false;
  }

  const std::int64_t count = static_cast<std::int64_t>(samples_per_row) * rows;
  SkySample* samples = nullptr;
  if (count <= MAX_SKY_SAMPLES) {
    samples = new (std::nothrow) SkySample[static_cast<std::size_t>(count)];
  }
  if (samples == nullptr) {
    Tell(messages, MessageLevel::WARNING, "Cannot allocate memory for %dx%d samples!\n",
         samples_per_row, rows);
    return false;
  }
  if (!ReadSkySamples(file, samples_per_row, rows, samples, messages)) {
    delete[] samples;
    return false;
  }

  delete[] sky_table.samples;
  sky_table.samples_per_row = samples_per_row;
  sky_table.rows = rows;
  sky_table.samples = samples;
  sky_table.sampling_reported = false;
  return true;
}

}  // namespace

bool ReadSkyStream(SkyTable& table, std::FILE* file, const char* name,
                   const MessageSink& messages) {
  SkyLines lines = {file, nullptr, 0};
  return ReadSkyLines(table, lines, name, messages);
}

bool ReadSkyText(SkyTable& table, const std::string& text, const char* name,
                 const MessageSink& messages) {
  SkyLines lines = {nullptr, &text, 0};
  return ReadSkyLines(table, lines, name, messages);
}

namespace {

float Cumulative(const SkyTable& sky_table, int column, int row) {
  return sky_table.samples[static_cast<std::int64_t>(row) * sky_table.samples_per_row + column]
      .cumulative;
}

// True when the last row rises from column k - 1 to column k, so that a draw
// can land between them.
bool RowRisesAt(const SkyTable& sky_table, int k) {
  const int last = sky_table.rows - 1;
  return Cumulative(sky_table, k, last) > Cumulative(sky_table, k - 1, last);
}

bool ColumnRises(const SkyTable& sky_table, int q) {
  return Cumulative(sky_table, q, sky_table.rows - 1) > Cumulative(sky_table, q, 0);
}

// The last index k in [1, count) where value(k) > value(k - 1), or 0.
template <typename Rises>
int LastRisingStep(int count, Rises rises) {
  for (int k = count - 1; k >= 1; --k) {
    if (rises(k)) return k;
  }
  return 0;
}

void ReportUnusableSky(SkyTable& sky_table, const char* reason, int column,
                       const MessageSink& messages) {
  if (sky_table.sampling_reported) return;
  sky_table.sampling_reported = true;
  if (column < 0) {
    LumveraMessage(messages, MessageLevel::WARNING,
                   "the sky table cannot be sampled: %s. No rays come from the sky.\n", reason);
  } else {
    LumveraMessage(messages, MessageLevel::WARNING,
                   "the sky table cannot be sampled: %s %d. No rays come from the sky.\n", reason,
                   column);
  }
}

}  // namespace

bool ReadSkyFile(SkyTable& table, const char* name, const MessageSink& messages) {
  std::FILE* file = std::fopen(name, "r");
  if (file == nullptr) {
    Tell(messages, MessageLevel::WARNING, "Cannot open sky file %s.\n", name);
    return false;
  }
  const bool ok = ReadSkyStream(table, file, name, messages);
  std::fclose(file);
  return ok;
}

void FreeSkyTable(SkyTable& table) {
  delete[] table.samples;
  table.samples = nullptr;
  table.samples_per_row = 0;
  table.rows = 0;
  table.sampling_reported = false;
  table.lookup_reported = false;
}

const char* SkySamplingProblem(const SkyTable& sky_table, int* column) {
  if (column != nullptr) *column = -1;
  if (sky_table.samples == nullptr) return "no sky file was read";
  const int n = sky_table.samples_per_row;
  const int r = sky_table.rows;
  if (n < 2 || r < 2) return "it needs at least two samples per row and two rows";
  const auto row_rises = [&](int k) { return RowRisesAt(sky_table, k); };
  if (LastRisingStep(n, row_rises) == 0)
    return "the cumulative weights of its last row do not rise";
  // A draw between columns k - 1 and k goes on in one of the two; each of
  // them must rise from row 0 to the last row.
  for (int k = 1; k < n; ++k) {
    if (!RowRisesAt(sky_table, k)) continue;
    for (int q = k - 1; q <= k; ++q) {
      if (!ColumnRises(sky_table, q)) {
        if (column != nullptr) *column = q;
        return "the cumulative weights do not rise down column";
      }
    }
  }
  return nullptr;
}

bool SkyCanBeSampled(SkyTable& table, const MessageSink& messages) {
  int column = -1;
  const char* problem = SkySamplingProblem(table, &column);
  if (problem == nullptr) return true;
  ReportUnusableSky(table, problem, column, messages);
  return false;
}

void SampleSkyDirection(const SkyTable& sky_table, RandomStream& random, float v[3], float xvec[3],
                        float yvec[3]) {
  const auto Cumulative = [&](int column, int row) {
    return sky_table.samples[static_cast<std::int64_t>(row) * sky_table.samples_per_row + column]
        .cumulative;
  };
  const auto row_rises = [&](int k) { return RowRisesAt(sky_table, k); };
  const int n = sky_table.samples_per_row;
  const int r = sky_table.rows;
  double zen = 0.0;
  double az = 0.0;
  const int last_step =
      sky_table.samples == nullptr || n < 2 || r < 2 ? 0 : LastRisingStep(n, row_rises);
  const double u1 = NextRandom(random);
  if (last_step > 0) {
    const int last = r - 1;
    // The drawn weight and the fractions are single precision, as the table:
    // a weight half-way between two columns then gives exactly 0.5.
    const float low = Cumulative(0, last);
    const float w = static_cast<float>(low + u1 * (Cumulative(n - 1, last) - low));
    int k = 1;
    while (k < n && !(Cumulative(k, last) > w)) ++k;
    float f = 1.0f;
    if (k < n) {
      f = (w - Cumulative(k - 1, last)) / (Cumulative(k, last) - Cumulative(k - 1, last));
    } else {
      k = last_step;  // w rounded up to the top of the row
    }
    const double elevation = ((k - 1) + static_cast<double>(f)) * (PI / 2) / (n - 1);
    zen = PI / 2 - elevation;

    const int q = f < 0.5 ? k - 1 : k;
    const double u2 = NextRandom(random);
    const auto column_rises = [&, q](int m) { return Cumulative(q, m) > Cumulative(q, m - 1); };
    const int last_row_step = LastRisingStep(r, column_rises);
    if (last_row_step > 0) {
      const float bottom = Cumulative(q, 0);
      const float w2 = static_cast<float>(bottom + u2 * (Cumulative(q, last) - bottom));
      int m = 1;
      while (m < r && !(Cumulative(q, m) > w2)) ++m;
      float f2 = 1.0f;
      if (m < r) {
        f2 = (w2 - Cumulative(q, m - 1)) / (Cumulative(q, m) - Cumulative(q, m - 1));
      } else {
        m = last_row_step;
      }
      az = ((m - 1) + static_cast<double>(f2)) * 2 * PI / (r - 1);
    }
  } else {
    NextRandom(random);  // keep the draw count of a usable table
  }

  const double sz = std::sin(zen), cz = std::cos(zen);
  const double sa = std::sin(az), ca = std::cos(az);
  v[0] = static_cast<float>(sa * sz);
  v[1] = static_cast<float>(cz);
  v[2] = static_cast<float>(ca * sz);
  xvec[0] = static_cast<float>(ca);
  xvec[1] = 0.0f;
  xvec[2] = static_cast<float>(-sa);
  yvec[0] = static_cast<float>(-cz * sa);
  yvec[1] = static_cast<float>(sz);
  yvec[2] = static_cast<float>(-cz * ca);
}

float LookupSky(const SkyTable& sky_table, const float dir[3], const MessageSink& messages) {
  if (dir[1] < 0.0f) return 0.0f;
  if (sky_table.samples == nullptr) {
    if (!std::atomic_ref<bool>(sky_table.lookup_reported)
             .exchange(true, std::memory_order_relaxed)) {
      LumveraMessage(messages, MessageLevel::WARNING,
                     "no sky table was read: rays leaving the scene see a sky of 1.\n");
    }
    return 1.0f;
  }
  const int n = sky_table.samples_per_row;
  // A direction that is not quite of unit length must not leave acos's domain.
  const double y = dir[1] > 1.0f ? 1.0 : static_cast<double>(dir[1]);
  const double zen = std::acos(y);
  int i = static_cast<int>(zen / (PI / 2) * (n - 1));
  if (i > n - 1) i = n - 1;
  if (i < 0) i = 0;
  return sky_table.samples[i].radiance;
}

}  // namespace lumvera
