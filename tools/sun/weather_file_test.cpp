// The weather file reader: the layouts it accepts and each fault, with its exact message.
#include "tools/sun/weather_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lumvera {

namespace {

// Wraps the text in a string stream and reads it under the name "weather.csv", so every message
// checked below starts with "weather.csv:LINE: ". The zone defaults to TimeZone{}, which the
// expected times treat as UTC.
bool Read(const std::string& text, WeatherData& data, std::string& error,
          TimeZone zone = TimeZone{}) {
  std::istringstream in(text);
  return ReadWeather(in, "weather.csv", zone, data, error);
}

// Gives the reference instants the rows are compared with. A timestamp that fails to parse marks
// the test failed with the parser's message, but the test still runs on with the instant as it
// was.
Instant Utc(const char* timestamp) {
  Instant instant;
  std::string error;
  EXPECT_TRUE(ParseTimestamp(timestamp, TimeZone{}, instant, error)) << error;
  return instant;
}

TEST(WeatherFileTest, ReadsGlobalIrradianceWithCommentsBlankLinesAndOtherColumns) {
  const std::string text =
      "# Wageningen, 10-minute means\n"
      "\n"
      "station,Time,temperature,GLOBAL\n"
      "WG,2024-06-21 12:00,21.5,812.5\n"
      "   # a comment between rows\n"
      "WG,2024-06-21 12:10,21.7,790\n"
      "WG,2024-06-21T12:20Z,21.9,0\n";
  WeatherData data;
  std::string error;
  // The zone TimeZone{120} puts local 12:00 and 12:10 at 10:00 and 10:10 UTC, while the third
  // row's own "Z" overrides the zone and stays at 12:20 UTC.
  ASSERT_TRUE(Read(text, data, error, TimeZone{120})) << error;
  EXPECT_FALSE(data.has_parts);
  ASSERT_EQ(data.rows.size(), 3u);
  // The first two rows are local time in the caller's zone, the third has its own.
  EXPECT_EQ(data.rows[0].time, Utc("2024-06-21 10:00Z"));
  EXPECT_EQ(data.rows[1].time, Utc("2024-06-21 10:10Z"));
  EXPECT_EQ(data.rows[2].time, Utc("2024-06-21 12:20Z"));
  // These are exact comparisons of doubles; they hold because 812.5, 790 and 0 are read exactly.
  EXPECT_EQ(data.rows[0].global, 812.5);
  EXPECT_EQ(data.rows[1].global, 790.0);
  EXPECT_EQ(data.rows[2].global, 0.0);
}

TEST(WeatherFileTest, ReadsBothPartsInAnyOrderFromSemicolonFilesWithDecimalCommas) {
  // A spreadsheet's export: byte order mark, CR LF, semicolons, quotes, decimal commas.
  const std::string text =
      "\xef\xbb\xbf\"Diffuse\";\"direct\";\"time\";\"global\"\r\n"
      "120,5;640;2024-06-21 09:00+02:00;455,25\r\n"
      "130;700,75;2024-06-21 09:30+02:00;520\r\n";
  WeatherData data;
  std::string error;
  // No zone is passed; each row's +02:00 offset turns 09:00 local into 07:00 UTC.
  ASSERT_TRUE(Read(text, data, error)) << error;
  // has_parts is set because both direct and diffuse are named; direct_normal and
  // diffuse_horizontal come from their own columns whatever their order in the header.
  EXPECT_TRUE(data.has_parts);
  ASSERT_EQ(data.rows.size(), 2u);
  EXPECT_EQ(data.rows[0].time, Utc("2024-06-21 07:00Z"));
  EXPECT_EQ(data.rows[0].global, 455.25);
  EXPECT_EQ(data.rows[0].direct_normal, 640.0);
  EXPECT_EQ(data.rows[0].diffuse_horizontal, 120.5);
  EXPECT_EQ(data.rows[1].direct_normal, 700.75);
  EXPECT_EQ(data.rows[1].diffuse_horizontal, 130.0);
}

TEST(WeatherFileTest, EachFaultStopsTheReadWithItsLine) {
  const char* const header = "time,global\n";
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"",
       "weather.csv:1: expected a header line naming the columns time and global, found the "
       "end of the file"},
      {"# only a comment\n\n",
       "weather.csv:3: expected a header line naming the columns time and global, found the end "
       "of the file"},
      {"time,global\n# no rows\n",
       "weather.csv:3: expected rows of a time and irradiances in W/m\xc2\xb2 after the header, "
       "found the end of the file"},
      {"time,ghi\n2024-06-21 12:00,5\n",
       "weather.csv:1: the header names no column global: expected the columns time and global, "
       "and optionally direct and diffuse"},
      {"date,global\n",
       "weather.csv:1: the header names no column time: expected the columns time and global, "
       "and optionally direct and diffuse"},
      {"time,global,direct\n",
       "weather.csv:1: the header names the column direct without diffuse: both parts of the "
       "light are given, or neither"},
      {"time,global,diffuse\n",
       "weather.csv:1: the header names the column diffuse without direct: both parts of the "
       "light are given, or neither"},
      {"time,global,Global\n", "weather.csv:1: the header names the column global twice"},
      {std::string(header) + "2024-06-21 12:00,5\n\n\n\n\n2024-06-21 12:10,dark\n",
       "weather.csv:7: the global irradiance must be a number of W/m\xc2\xb2, not \"dark\""},
      {std::string(header) + "2024-06-21 12:00,1.2.3\n",
       "weather.csv:2: the global irradiance must be a number of W/m\xc2\xb2, not \"1.2.3\""},
      {std::string(header) + "2024-06-21 12:00,-21\n",
       "weather.csv:2: the global irradiance must be -20 W/m\xc2\xb2 or more (values up to 0 are "
       "read as 0), not -21"},
      {"time,global,direct,diffuse\n2024-06-21 12:00,500,x,100\n",
       "weather.csv:2: the direct normal irradiance must be a number of W/m\xc2\xb2, not \"x\""},
      {"time,global,direct,diffuse\n2024-06-21 12:00,500,400,-20.5\n",
       "weather.csv:2: the diffuse horizontal irradiance must be -20 W/m\xc2\xb2 or more (values "
       "up to 0 are read as 0), not -20.5"},
      {"time,global\n2024-06-21 12:00,NA\n2024-06-21 12:10,\n",
       "weather.csv:4: every row misses a value; there is no light to read"},
      {std::string(header) + "2024-06-21 12:10,5\n2024-06-21 12:10,6\n",
       "weather.csv:3: each time must come after the one before it: 2024-06-21 12:10:00 UTC is "
       "not after 2024-06-21 12:10:00 UTC on line 2"},
      {std::string(header) + "2024-06-21 12:10,5\n#\n2024-06-21 13:05+02:00,6\n",
       "weather.csv:4: each time must come after the one before it: 2024-06-21 11:05:00 UTC is "
       "not after 2024-06-21 12:10:00 UTC on line 2"},
      {"global,x,time\n5,6,2024-06-21 12:00\n5,6\n",
       "weather.csv:3: expected at least 3 fields separated by \",\", found 2"},
      {"time;global\n2024-06-21 12:00,5\n",
       "weather.csv:2: expected at least 2 fields separated by \";\", found 1"},
      {std::string(header) + "21/06/2024 12:00,5\n",
       "weather.csv:2: expected a time YYYY-MM-DDTHH:MM[:SS] or YYYY-MM-DD HH:MM[:SS], such as "
       "2024-06-21 13:45 or 2024-06-21T13:45+02:00, optionally followed by a time zone, not "
       "\"21/06/2024 12:00\""},
      {std::string(header) + "2024-06-31 12:00,5\n",
       "weather.csv:2: 2024-06-31 is not a date: June 2024 has 30 days"},
  };
  for (const Case& c : cases) {
    WeatherData data;
    // Seeds data with one row, so the size check after each failed read shows that the reader
    // neither cleared data nor partly filled it.
    data.rows.push_back({});
    std::string error;
    EXPECT_FALSE(Read(c.text, data, error)) << c.text;
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(data.rows.size(), 1u) << "a failed read leaves the data alone";
  }
}

// Night rows a little below 0 (a pyranometer's offset) are read as 0 and missing values
// skip their row, each counted once in a note; the note says which columns give the light.
TEST(WeatherFileTest, ClipsSmallNegativesAndSkipsRowsWithMissingValues) {
  const std::string text =
      "time,global,direct,diffuse\n"
      "2024-06-21 00:00,-0.8,0,-0.3\n"    // 2: clipped
      "2024-06-21 01:00,NA,0,0\n"         // 3: missing
      "2024-06-21 02:00,-20,0,0\n"        // 4: clipped, at the floor
      "2024-06-21 03:00,5,NaN,5\n"        // 5: missing
      "2024-06-21 04:00,,0,0\n"           // 6: missing
      "2024-06-21 05:00,-9999,0,0\n"      // 7: missing
      "2024-06-21 06:00,50,-9999.0,40\n"  // 8: missing
      "2024-06-21 07:00,100,n/a,80\n"     // 9: missing
      "2024-06-21 08:00,200,150,100\n";   // 10
  WeatherData data;
  std::string error;
  ASSERT_TRUE(Read(text, data, error)) << error;
  ASSERT_EQ(data.rows.size(), 3u);
  EXPECT_EQ(data.rows[0].global, 0.0);
  EXPECT_EQ(data.rows[0].diffuse_horizontal, 0.0);
  EXPECT_EQ(data.rows[0].line, 2);
  EXPECT_EQ(data.rows[1].line, 4);
  EXPECT_EQ(data.rows[2].line, 10);
  EXPECT_EQ(data.rows[2].direct_normal, 150.0);
  // The kept rows at 00:00, 02:00 and 08:00 are 2 and 6 hours apart. The one-hour spacing comes
  // from the skipped rows at 01:00, 03:00 and later hours, which still count.
  EXPECT_EQ(data.shortest_spacing_milliseconds, 3600 * MILLISECONDS_PER_SECOND)
      << "skipped rows count for the spacing";
  EXPECT_EQ(WeatherNotes(data, "w.csv"),
            (std::vector<std::string>{
                "w.csv: the light of each row is its direct (normal) and diffuse (horizontal) "
                "columns; its global column is only compared with them",
                "w.csv: 2 rows have an irradiance from -20 W/m\xc2\xb2 to below 0, read as 0 (the "
                "first on line 2)",
                "w.csv: 6 rows are skipped for a missing value (the first on line 3); the light "
                "between the rows around a gap is taken as a straight line"}));

  // The second read into the same data leaves no trace of the first: the notes then list neither
  // clipped nor skipped rows, only the global column as the source of light.
  ASSERT_TRUE(Read("time,global\n2024-06-21 12:00,5\n", data, error)) << error;
  EXPECT_EQ(WeatherNotes(data, "w.csv"),
            std::vector<std::string>{"w.csv: the light of each row is its global column, split "
                                     "into direct and diffuse by the correlation of Erbs, Klein "
                                     "and Duffie"});
}

// Matching ignores case, so "na", "NULL" and "none" are missing. One or two dashes count, and the
// sentinels count with decimals ("-9999.0"). Nearby numbers such as -99 and 9999 are real values,
// and "n.a." is not recognised.
TEST(WeatherFileTest, KnowsTheFormsOfAMissingValue) {
  for (const char* missing : {"", "NA", "na", "N/A", "NaN", "nan", "NULL", "none", "-", "--",
                              "-999", "-9999", "-9999.0", "-99999"})
    EXPECT_TRUE(IsMissingValue(missing)) << missing;
  for (const char* value : {"0", "-0.8", "-99", "9999", "n.a.", "x"})
    EXPECT_FALSE(IsMissingValue(value)) << value;
}

TEST(WeatherFileTest, ReadsAFileByItsPathAndNamesItInMessages) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / "sun_weather_file_test.csv";
  {
    // Binary mode keeps the "\n" line ends exactly as written on every platform.
    std::ofstream file(path, std::ios::binary);
    file << "time,global\n2024-06-21 12:00,5\n2024-06-21 12:00,5\n";
  }
  WeatherData data;
  std::string error;
  EXPECT_FALSE(ReadWeatherFile(path.string(), TimeZone{}, data, error));
  EXPECT_EQ(error, path.string() +
                       ":3: each time must come after the one before it: 2024-06-21 12:00:00 UTC "
                       "is not after 2024-06-21 12:00:00 UTC on line 2");
  std::filesystem::remove(path);

  // Once the file is removed, opening it fails. The reason is taken from strerror(ENOENT), so the
  // expected wording follows the platform's C library.
  EXPECT_FALSE(ReadWeatherFile(path.string(), TimeZone{}, data, error));
  EXPECT_EQ(error,
            path.string() + ": cannot open the weather file (" + std::strerror(ENOENT) + ")");
}

}  // namespace

}  // namespace lumvera
