// The organ table: the values as the field sent them, light per unit area summed over
// samples, aligned text and CSV that quotes what needs it.
#include "tools/reports/organ_table.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>

namespace lumvera {

namespace {

// Builds answer slots from the values. An empty set list marks every slot as set; otherwise set[i]
// decides.
AnswerSlots Answer(std::vector<float> values, std::vector<bool> set = {}) {
  AnswerSlots slots{};
  slots.count = static_cast<int>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    slots.value[i] = values[i];
    slots.set[i] = set.empty() || set[i];
  }
  return slots;
}

TEST(OrganTableTest, AbsorbedPerAreaSumsTheSamplesLightOverTheArea) {
  struct Case {
    int samples, runs;
    std::vector<float> values;
    double area, expected;
  };
  // Traces: with 3 runs the means sit in slots 2 and 4, so (4 + 2) / 3 = 2. With 4 runs and one
  // sample only slot 2 counts, so 2 / 4 = 0.5. An area of 0 gives 0.
  const Case cases[] = {
      {1, 1, {3}, 2, 1.5},
      {2, 1, {3, 1}, 2, 2},
      {2, 1, {3}, 1, 3},  // a short answer counts what it has
      {1, 4, {0, 0, 2, 0.1f}, 4, 0.5},
      {2, 3, {2, 0.1f, 4, 0.2f, 2, 0.1f}, 3, 2},
      {1, 1, {3}, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(AbsorbedPerArea(Answer(c.values), c.samples, c.runs, c.area), c.expected, 1e-6)
        << c.samples << " samples, " << c.runs << " runs";
  }
}

TEST(OrganTableTest, PrintsAlignedRowsAndADashWithoutAnswer) {
  std::vector<Organ> organs(2);
  organs[0].name = "leaf 1";
  organs[0].area = 0.25;
  organs[1].name = "stem";
  organs[1].area = 2;
  std::vector<OrganAnswer> answers(2);
  // The second slot is unset, so "light 2" is blank rather than "-". Its value 0 still enters the
  // sum: (0.125 + 0) / 0.25 = 0.5.
  answers[0] = {true, Answer({0.125f, 0}, {true, false})};
  OrganTable table = MakeOrganTable(organs, answers, 2, 1);
  // MakeOrganTable leaves these unknown, so the test sets them. "%.3g" turns 0.862345 into 0.862,
  // and "%.2g" turns 12.345 into 12.
  table.rows[0].relative = 0.862345;
  table.rows[0].noise_percent = 12.345;
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  PrintOrganTable(out, table);
  std::rewind(out);
  char buffer[512] = {};
  // One byte is held back, so the zeroed buffer stays terminated.
  std::size_t size = std::fread(buffer, 1, sizeof buffer - 1, out);
  std::fclose(out);
  EXPECT_EQ(std::string(buffer, size),
            "organ   area  light 1  light 2  absorbed per area  relative  noise %\n"
            "leaf 1  0.25    0.125                         0.5     0.862       12\n"
            "stem       2        -        -                  -         -        -\n");
}

// A run at a place adds three columns in physical units; a character of several bytes
// (µ, ²) takes one place in the alignment.
TEST(OrganTableTest, PhysicalColumnsFollowAlignedByCharacters) {
  std::vector<Organ> organs(2);
  organs[0].name = "leaf";
  organs[0].area = 100;
  organs[1].name = "stem";
  organs[1].area = 2;
  std::vector<OrganAnswer> answers(2);
  answers[0] = {true, Answer({50})};
  OrganTable table = MakeOrganTable(organs, answers, 1, 1);
  // Setting the unit after building the table is enough to add the three physical columns to the
  // header and to every row.
  table.physical_unit = "\xc2\xb5mol/s PAR";
  table.rows[0].area_m2 = 0.01;
  table.rows[0].absorbed = 9.87654;
  table.rows[0].absorbed_per_m2 = 987.654;
  // The stem has no answer: its area in m² still prints, while its two light cells show "-".
  table.rows[1].area_m2 = 0.0002;
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  PrintOrganTable(out, table);
  std::rewind(out);
  char buffer[1024] = {};
  std::size_t size = std::fread(buffer, 1, sizeof buffer - 1, out);
  std::fclose(out);
  // "absorbed (µmol/s PAR)" is 21 characters wide, "absorbed per m² (µmol/s PAR)" 28.
  EXPECT_EQ(
      std::string(buffer, size),
      std::string("organ  area  light 1  absorbed per area  relative  noise %  area (m\xc2\xb2)  "
                  "absorbed (\xc2\xb5mol/s PAR)  absorbed per m\xc2\xb2 (\xc2\xb5mol/s PAR)\n"
                  "leaf    100       50                0.5         -        -       0.01") +
          std::string(16, ' ') + "9.87654" + std::string(23, ' ') + "987.654\n" +
          "stem      2        -                  -         -        -     0.0002" +
          std::string(22, ' ') + "-" + std::string(29, ' ') + "-\n");
}

TEST(OrganTableTest, CsvQuotesNamesWithCommasAndQuotes) {
  std::vector<Organ> organs(2);
  organs[0].name = "leaf, \"upper\"";
  organs[0].area = 1;
  organs[1].name = "stem";
  organs[1].area = 1;
  std::vector<OrganAnswer> answers(2);
  answers[0] = {true, Answer({0.5f})};
  OrganTable table = MakeOrganTable(organs, answers, 1, 1);
  // "%.2g" gives 3.1. The relative value stays unknown and shows as an empty field.
  table.rows[0].noise_percent = 3.14;
  char path[] = "/tmp/lumvera-run-csv-XXXXXX";
  // mkstemp fills in the XXXXXX and creates the file. Its descriptor is closed so WriteOrganCsv
  // can reopen it by path.
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  std::string error;
  ASSERT_TRUE(WriteOrganCsv(path, table, error)) << error;
  std::ifstream file(path);
  // The name holds a comma and quotes, so it is quoted, with each inner quote doubled.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}),
            "organ,area,light 1,absorbed per area,relative,noise %\n"
            "\"leaf, \"\"upper\"\"\",1,0.5,0.5,,3.1\n"
            "stem,1,,,,\n");
  std::remove(path);
  EXPECT_FALSE(WriteOrganCsv("/nonexistent/t.csv", table, error));
  // The message ends with the text std::strerror gives for the failed fopen.
  EXPECT_EQ(error, "cannot write the CSV file /nonexistent/t.csv (No such file or directory)");
}

}  // namespace

}  // namespace lumvera
