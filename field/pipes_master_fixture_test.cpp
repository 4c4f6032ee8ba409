// The pipes master of the field tests cleans up after itself: a run of the suite
// used to leave some 43 field_* files in the temporary directory.
#include "field/pipes_master_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "comm/comm_link.h"
#include "light/light_scene.h"

namespace lumvera {

namespace {

// Files in the temporary directory whose names end in this test's name.
std::vector<std::string> FilesOfThisTest() {
  const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(testing::TempDir())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("field_", 0) == 0 && name.size() > test.size() &&
        name.compare(name.size() - test.size(), test.size(), test) == 0)
      found.push_back(name);
  }
  return found;
}

TEST(PipesMasterFixture, LeavesNoFileBehind) {
  LightScene scene;
  FieldLink link;
  pipes_master_fixture::ConnectPipesMaster(scene, link, "ray density: 1\n",
                                           "communication type: pipes\n", "Control: 8 0\n");
  ASSERT_NE(link.master_table[0].in_fp, nullptr);
  char line[32] = {};
  ASSERT_NE(std::fgets(line, sizeof line, link.master_table[0].in_fp), nullptr);
  EXPECT_STREQ(line, "Control: 8 0\n");
  std::fclose(link.master_table[0].in_fp);
  link.master_table[0].in_fp = nullptr;
  EXPECT_EQ(FilesOfThisTest(), std::vector<std::string>{});
}

}  // namespace

}  // namespace lumvera
