// The sky file reader and its messages, the lookup of the sky's value and the
// draw of sky directions.
#include "light/sky.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "light/random.h"
#include "light/test_light_scene.h"
#include "model/angles.h"

namespace lumvera {

namespace {

std::string TempPath(const std::string& name) {
  return std::string(LUMVERA_BINARY_DIR) + "/sky_test_" + name;
}

std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = TempPath(name);
  std::FILE* f = std::fopen(path.c_str(), "w");
  std::fputs(text.c_str(), f);
  std::fclose(f);
  return path;
}

// n x r sample lines whose cumulative value is the sample's index.
std::string SampleLines(int n, int r) {
  std::string text;
  for (int k = 0; k < n * r; ++k) text += std::to_string(k) + "\n";
  return text;
}

// Puts an n x r table straight into the sky table.
void UseTable(SkyTable& sky, int n, int r, const std::function<float(int, int)>& cumulative) {
  delete[] sky.samples;
  sky.samples = new SkySample[n * r];
  sky.samples_per_row = n;
  sky.rows = r;
  for (int j = 0; j < r; ++j)
    for (int i = 0; i < n; ++i) sky.samples[j * n + i] = {cumulative(i, j), 1.0f};
}

// A scene of its own for each test, its sky table empty; what it says is
// kept in the log.
class SkySceneTest : public testing::Test {
 protected:
  void SetUp() override { scene.messages = LogTo(log); }

  MessageLog log;
  LightScene scene;
  SkyTable& sky = scene.sky;
};
class SkyFileTest : public SkySceneTest {};
class SkyLookupTest : public SkySceneTest {};
class SkySamplingTest : public SkySceneTest {};

struct ReadCase {
  const char* name;
  std::string text;
  bool ok;
  std::string message;  // "%s" stands for the file name
  int samples_per_row;
  int rows;
};

TEST_F(SkyFileTest, ReadsTablesAndReportsEveryFailure) {
  const ReadCase cases[] = {
      {"comment_then_5x3", "# a sky\n5 3\n" + SampleLines(5, 3), true, "", 5, 3},
      {"one_row", "5\n" + SampleLines(5, 1), true, "", 5, 1},
      {"x_header", "10x4\n" + SampleLines(10, 4), true, "", 10, 4},
      {"comma_header", "10,4\n" + SampleLines(10, 4), true, "", 10, 4},
      {"skipped_lines", "2 1\n\n# between\n0.5\n\n#\n1\n", true, "", 2, 1},
      {"blank_line", "3 1\n0\n   \n1\n", false, "Sample [1,0] line empty:   \n?\n", 0, 0},
      {"short_file", "5 3\n" + SampleLines(5, 3).substr(0, SampleLines(5, 3).rfind("14")), false,
       "Sample [4,2] not found!\n", 0, 0},
      {"only_comments", "# nothing\n# here\n", false, "Unexpected end of file %s. File empty?\n", 0,
       0},
      {"empty_header", "  \n1\n", false, "Cannot read the number of samples from file %s.\n", 0, 0},
      {"zero_header", "0\n", false, "Cannot read the number of samples from file %s.\n", 0, 0},
      {"huge_header", "100000x100000\n", false,
       "Cannot allocate memory for 100000x100000 samples!\n", 0, 0},
      // Read in pieces of 1023 characters: the rest of the line is the next sample's line.
      {"long_line", "2 1\n0.5" + std::string(1100, ' ') + "\n1\n", false,
       "Sample [1,0] line empty:" + std::string(80, ' ') + "\n?\n", 0, 0},
  };
  for (const ReadCase& c : cases) {
    delete[] sky.samples;
    sky = {0, 0, nullptr, false, false};
    const std::string path = WriteFile(c.name, c.text);
    log.clear();
    const bool ok = ReadSkyFile(sky, path.c_str(), scene.messages);
    EXPECT_TRUE(AllAt(log, MessageLevel::WARNING)) << c.name;
    const std::string err = TakeLogText(log);
    std::string expected = c.message;
    if (const auto at = expected.find("%s"); at != std::string::npos) {
      expected.replace(at, 2, path);
    }
    EXPECT_EQ(ok, c.ok) << c.name;
    EXPECT_EQ(err, expected) << c.name;
    if (c.ok) {
      EXPECT_EQ(sky.samples_per_row, c.samples_per_row) << c.name;
      EXPECT_EQ(sky.rows, c.rows) << c.name;
    } else {
      EXPECT_EQ(sky.samples, nullptr) << c.name;
    }
    // The same text from memory: the same table and the same message.
    SkyTable from_text = {0, 0, nullptr, false, false};
    EXPECT_EQ(ReadSkyText(from_text, c.text, path.c_str(), scene.messages), c.ok) << c.name;
    EXPECT_EQ(TakeLogText(log), expected) << c.name;
    ASSERT_EQ(from_text.samples_per_row, c.ok ? sky.samples_per_row : 0) << c.name;
    for (int k = 0; c.ok && k < from_text.samples_per_row * from_text.rows; ++k) {
      EXPECT_EQ(from_text.samples[k].cumulative, sky.samples[k].cumulative) << c.name;
      EXPECT_EQ(from_text.samples[k].radiance, sky.samples[k].radiance) << c.name;
    }
    FreeSkyTable(from_text);
  }
}

TEST_F(SkyFileTest, MissingFileIsReported) {
  EXPECT_FALSE(ReadSkyFile(sky, "/nonexistent/sky.txt", scene.messages));
  EXPECT_TRUE(AllAt(log, MessageLevel::WARNING));
  EXPECT_EQ(LogText(log), "Cannot open sky file /nonexistent/sky.txt.\n");
}

TEST_F(SkyFileTest, SampleValuesAndDefaultRadiance) {
  const std::string path = WriteFile("values", "3\n0.25\n0.5, 0.8\n1 0.3 extra tokens\n");
  ASSERT_TRUE(ReadSkyFile(sky, path.c_str(), scene.messages));
  const float cumulative[] = {0.25f, 0.5f, 1.0f};
  const float radiance[] = {1.0f, 0.8f, 0.3f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(sky.samples[i].cumulative, cumulative[i]);
    EXPECT_FLOAT_EQ(sky.samples[i].radiance, radiance[i]);
  }
}

TEST_F(SkyFileTest, FailedSecondReadKeepsTheFirstTable) {
  const std::string good = WriteFile("good", "2 2\n0 5\n1 6\n2 7\n3 8\n");
  const std::string bad = WriteFile("bad", "4 4\n0 1\n1 2\n");
  ASSERT_TRUE(ReadSkyFile(sky, good.c_str(), scene.messages));
  log.clear();
  EXPECT_FALSE(ReadSkyFile(sky, bad.c_str(), scene.messages));
  EXPECT_EQ(LogText(log), "Sample [2,0] not found!\n");
  EXPECT_EQ(sky.samples_per_row, 2);
  EXPECT_EQ(sky.rows, 2);
  EXPECT_FLOAT_EQ(sky.samples[3].cumulative, 3.0f);
  EXPECT_FLOAT_EQ(sky.samples[3].radiance, 8.0f);
}

TEST_F(SkyLookupTest, ColumnCountsFromTheZenithInRowZero) {
  UseTable(sky, 4, 2, [](int, int) { return 0.0f; });
  for (int k = 0; k < 8; ++k) sky.samples[k].radiance = static_cast<float>(10 + k);
  const float up[] = {0, 1, 0};
  const float horizontal[] = {0.6f, 0, -0.8f};
  const float down[] = {0, -0.01f, 0.99995f};
  const float longer_than_one[] = {0, 1.0000001f, 0};
  // 40 degrees from the zenith: 40/90 x 3 = 1.33 -> column 1.
  const float tilted[] = {static_cast<float>(std::sin(40 * PI / 180)),
                          static_cast<float>(std::cos(40 * PI / 180)), 0};
  EXPECT_FLOAT_EQ(LookupSky(sky, up, scene.messages), 10.0f);
  EXPECT_FLOAT_EQ(LookupSky(sky, horizontal, scene.messages), 13.0f);
  EXPECT_FLOAT_EQ(LookupSky(sky, down, scene.messages), 0.0f);
  EXPECT_FLOAT_EQ(LookupSky(sky, longer_than_one, scene.messages), 10.0f);
  EXPECT_FLOAT_EQ(LookupSky(sky, tilted, scene.messages), 11.0f);
}

TEST_F(SkyLookupTest, WithoutTableTheSkyIsOneAndSaidOnce) {
  const float up[] = {0, 1, 0};
  const float down[] = {0, -1, 0};
  EXPECT_FLOAT_EQ(LookupSky(sky, up, scene.messages), 1.0f);
  EXPECT_FLOAT_EQ(LookupSky(sky, up, scene.messages), 1.0f);
  EXPECT_FLOAT_EQ(LookupSky(sky, down, scene.messages), 0.0f);
  EXPECT_TRUE(AllAt(log, MessageLevel::WARNING));
  EXPECT_EQ(LogText(log),
            "Lumvera - no sky table was read: rays leaving the scene see a sky of 1.\n");
}

struct UsableCase {
  const char* name;
  int n;
  int r;
  std::function<float(int, int)> cumulative;
  const char* message;
};

TEST_F(SkySamplingTest, TablesThatCannotBeSampledAreReportedOnce) {
  const UsableCase cases[] = {
      {"even", 3, 3, [](int i, int j) { return static_cast<float>(i * 3 + j); }, ""},
      {"one_row", 4, 1, [](int i, int) { return static_cast<float>(i); },
       "Lumvera - the sky table cannot be sampled: it needs at least two samples per row and two "
       "rows. No rays come from the sky.\n"},
      {"one_column", 1, 4, [](int, int j) { return static_cast<float>(j); },
       "Lumvera - the sky table cannot be sampled: it needs at least two samples per row and two "
       "rows. No rays come from the sky.\n"},
      {"flat_last_row", 3, 2, [](int, int j) { return static_cast<float>(j); },
       "Lumvera - the sky table cannot be sampled: the cumulative weights of its last row do not "
       "rise. No rays come from the sky.\n"},
      // Column 1 borders the rise from column 0 to 1 but is flat itself.
      {"flat_column", 3, 2, [](int i, int j) { return i == 0 ? static_cast<float>(j) : 2.0f; },
       "Lumvera - the sky table cannot be sampled: the cumulative weights do not rise down "
       "column 1. No rays come from the sky.\n"},
      // A flat column 3 that no draw can reach does no harm.
      {"unreachable_flat_column", 4, 2,
       [](int i, int j) { return i == 3 ? 4.0f : static_cast<float>(2 * i + j); }, ""},
  };
  for (const UsableCase& c : cases) {
    UseTable(sky, c.n, c.r, c.cumulative);
    log.clear();
    const bool usable = SkyCanBeSampled(sky, scene.messages);
    SkyCanBeSampled(sky, scene.messages);
    EXPECT_TRUE(AllAt(log, MessageLevel::WARNING)) << c.name;
    EXPECT_EQ(TakeLogText(log), c.message) << c.name;
    EXPECT_EQ(usable, c.message[0] == '\0') << c.name;
    // Whatever the table, a draw gives unit vectors and divides by nothing.
    float v[3], x[3], y[3];
    for (int k = 0; k < 50; ++k) {
      SampleSkyDirection(sky, scene.random, v, x, y);
      EXPECT_NEAR(v[0] * v[0] + v[1] * v[1] + v[2] * v[2], 1.0f, 1e-5f) << c.name;
      EXPECT_GE(v[1], 0.0f) << c.name;
    }
    // A new table is judged afresh; the next case's message must appear.
    const std::string path = WriteFile("reset", "1\n1\n");
    ASSERT_TRUE(ReadSkyFile(sky, path.c_str(), scene.messages));
  }
}

// Even weights give an elevation uniform over the quarter turn and an azimuth
// uniform over the full turn; the frames are orthonormal with yvec = v x xvec.
TEST_F(SkySamplingTest, EvenTableGivesUniformAnglesAndOrthonormalFrames) {
  const int n = 11, r = 9;
  UseTable(sky, n, r, [](int i, int j) { return static_cast<float>(i * (r - 1) + j); });
  ASSERT_TRUE(SkyCanBeSampled(sky, scene.messages));
  SeedScene(scene, 7);
  const int draws = 20000;
  double elevation_sum = 0, azimuth_sum = 0;
  for (int k = 0; k < draws; ++k) {
    float v[3], x[3], y[3];
    SampleSkyDirection(sky, scene.random, v, x, y);
    elevation_sum += PI / 2 - std::acos(std::fmin(1.0, v[1]));
    double az = std::atan2(v[0], v[2]);
    if (az < 0) az += 2 * PI;
    azimuth_sum += az;
    const float dots[] = {v[0] * x[0] + v[1] * x[1] + v[2] * x[2],
                          v[0] * y[0] + v[1] * y[1] + v[2] * y[2],
                          x[0] * y[0] + x[1] * y[1] + x[2] * y[2]};
    for (float d : dots) ASSERT_NEAR(d, 0.0f, 1e-5f);
    ASSERT_NEAR(x[0] * x[0] + x[1] * x[1] + x[2] * x[2], 1.0f, 1e-5f);
    ASSERT_NEAR(y[0] - (v[1] * x[2] - v[2] * x[1]), 0.0f, 1e-5f);
    ASSERT_NEAR(y[1] - (v[2] * x[0] - v[0] * x[2]), 0.0f, 1e-5f);
  }
  // Standard errors: (pi/2)/sqrt(12 draws) and 2 pi/sqrt(12 draws).
  EXPECT_NEAR(elevation_sum / draws, PI / 4, 4 * (PI / 2) / std::sqrt(12.0 * draws));
  EXPECT_NEAR(azimuth_sum / draws, PI, 4 * (2 * PI) / std::sqrt(12.0 * draws));
}

// After seeding with 0 the draws are 0.17082803610628972 and
// 0.7499019804849638. Eleven columns whose last row rises evenly from 0 to 1:
// the first draw lands at column 1.70828, an elevation of 1.70828 x 9 degrees,
// and the second uses column 2, which rises evenly over rows 0 to 4 from 0.1
// to 0.2: row 2.99961 of 4, an azimuth of 2.99961 x 90 degrees.
TEST_F(SkySamplingTest, DrawFollowsTheCumulativeWeightsExactly) {
  UseTable(sky, 11, 5, [](int i, int j) { return (i - 1 + j / 4.0f) / 10; });
  ASSERT_TRUE(SkyCanBeSampled(sky, scene.messages));
  SeedScene(scene, 0);
  float v[3], x[3], y[3];
  SampleSkyDirection(sky, scene.random, v, x, y);
  const double elevation = 90 - std::acos(v[1]) * 180 / PI;
  double azimuth = std::atan2(v[0], v[2]) * 180 / PI;
  if (azimuth < 0) azimuth += 360;
  EXPECT_NEAR(elevation, (1 + (0.17082803610628972 - 0.1) / 0.1) * 9, 1e-3);
  EXPECT_NEAR(azimuth, (2 + (0.7499019804849638 * 0.1 - 0.05) / 0.025) * 90, 1e-3);
}

// Seeded with 1 the first draw is 0.041630344771878214, which a cumulative
// weight (single precision) holds as w = 0.041630346328020096. The last row
// 0, 1/32, 2w - 1/32, 0.5, 1 puts the draw exactly half-way between columns 1
// and 2, so it goes on in column 2, the nearer one from the half on: that
// column rises from row 2 to 3 (azimuth 180 to 270 degrees), column 1 from
// row 0 to 1 (0 to 90 degrees).
TEST_F(SkySamplingTest, DrawHalfWayBetweenColumnsTakesTheUpperOne) {
  const float w = static_cast<float>(0.041630344771878214);
  const float c2 = 2 * w - 0.03125f;
  const float last_row[5] = {0, 0.03125f, c2, 0.5f, 1};
  UseTable(sky, 5, 5, [&](int i, int j) -> float {
    if (j == 4) return last_row[i];
    if (i == 1) return j >= 1 ? 0.03125f : 0.0f;
    if (i == 2) return j >= 3 ? c2 : 0.0f;
    return last_row[i] * j / 4;
  });
  SeedScene(scene, 1);
  float v[3], x[3], y[3];
  SampleSkyDirection(sky, scene.random, v, x, y);
  EXPECT_NEAR(90 - std::acos(v[1]) * 180 / PI, 1.5 * 22.5, 1e-3);
  double azimuth = std::atan2(v[0], v[2]) * 180 / PI;
  if (azimuth < 0) azimuth += 360;
  EXPECT_GE(azimuth, 180);
  EXPECT_LE(azimuth, 270);
}

// The last row 1 1 1 2 2 puts all weight between columns 2 and 3 of five (45
// to 67.5 degrees above the horizon); both columns rise only from row 1 to 2
// of five (azimuth 90 to 180 degrees).
TEST_F(SkySamplingTest, DrawsLandWhereTheWeightIs) {
  UseTable(sky, 5, 5, [](int i, int j) -> float {
    if (i == 2) return j >= 2 ? 1.0f : 0.0f;
    if (i == 3) return j >= 2 ? 2.0f : 1.0f;
    return i < 2 ? 1.0f : 2.0f;
  });
  ASSERT_TRUE(SkyCanBeSampled(sky, scene.messages));
  SeedScene(scene, 11);
  for (int k = 0; k < 2000; ++k) {
    float v[3], x[3], y[3];
    SampleSkyDirection(sky, scene.random, v, x, y);
    const double elevation = (PI / 2 - std::acos(std::fmin(1.0, v[1]))) * 180 / PI;
    ASSERT_GE(elevation, 45 - 1e-3);
    ASSERT_LE(elevation, 67.5 + 1e-3);
    double az = std::atan2(v[0], v[2]) * 180 / PI;
    if (az < 0) az += 360;
    ASSERT_GE(az, 90 - 1e-3);
    ASSERT_LE(az, 180 + 1e-3);
  }
}

}  // namespace

}  // namespace lumvera
