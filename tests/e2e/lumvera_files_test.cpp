// Lumvera driven by the master half of the library over transfer files and
// named semaphores: steps with turtle modules and data blocks, an empty step,
// the scene carried over between steps, and the end on the finishing flag.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "comm/comm_master.h"
#include "platform/platform.h"
#include "tests/e2e/master_fixture.h"

namespace lumvera {

namespace {

using namespace master_fixture;

const std::string DATA = std::string(LUMVERA_SOURCE_DIR) + "/tests/data/";

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// At (x, 0, 0), heading along x, up along y: 'T' and 'P' lie in the plane y = 0.
TurtleState TurtleAt(float x) {
  TurtleState turtle{};
  turtle.position[0] = x;
  turtle.heading[0] = 1;
  turtle.left[2] = 1;
  turtle.up[1] = 1;
  return turtle;
}

class LumveraFilesTest : public InScratchDirectory {
 protected:
  // Starts Lumvera with the given specification file; its stderr is captured
  // until Finish.
  void Start(const std::string& specification) {
    std::ofstream("lumvera.e") << ReadWholeFile(DATA + "env_lumvera_files.txt")
                               << "executable: " << LUMVERA_RECORD_STATUS << " "
                               << directory_.string() << "/status " << LUMVERA_PROGRAM << " "
                               << DATA << specification << "\n";
    testing::internal::CaptureStderr();
    ASSERT_EQ(CMAddProcess(link, "lumvera.e"), 0);
    process_ = CMFieldProcessId(link, 0);
  }

  // One step: sends the items, hands the turn over and reads every answer.
  struct Item {
    std::uint32_t id;
    CommModule modules[2];
    float x;
    std::vector<std::string> block;
  };
  std::vector<Answer> Step(const std::vector<Item>& items) {
    EXPECT_EQ(CMBeginTransmission(link), 1);
    for (const Item& item : items) {
      const TurtleState turtle = TurtleAt(item.x);
      const int block_open = CMSendCommSymbol(link, 0, item.id, item.modules, &turtle);
      EXPECT_EQ(block_open, item.block.empty() ? 0 : 1);
      for (const std::string& line : item.block)
        EXPECT_EQ(CMSendString(link, 0, (line + "\n").c_str()), 0);
    }
    EXPECT_EQ(CMEndTransmission(link, 0), 1);
    return ReadAnswers(link, 0);
  }

  // Sends the finishing flag, waits for the end and returns Lumvera's stderr.
  std::string Finish() {
    CMCloseFields(link);
    while (PlatformProcessRunning(process_)) PlatformSleep(10);
    return testing::internal::GetCapturedStderr();
  }

  std::string ExitStatus() { return ReadWholeFile(directory_.string() + "/status"); }

  long process_ = 0;
};

// The answer's module index, its number of slots, and which slots are set.
void ExpectAnswer(const Answer& answer, std::uint32_t id, const std::vector<int>& set) {
  EXPECT_EQ(answer.id, id);
  ASSERT_EQ(answer.module.parameter_count, static_cast<int>(set.size())) << "answer " << id;
  for (std::size_t i = 0; i < set.size(); ++i) {
    EXPECT_EQ(answer.module.parameters[i].is_set, set[i]) << "answer " << id << " slot " << i;
    if (set[i]) {
      EXPECT_GE(answer.module.parameters[i].value, 0.0f) << "answer " << id;
    }
  }
}

TEST_F(LumveraFilesTest, StepsWithModulesAndDataBlocks) {
  Start("specification_lumvera_e2e.txt");
  const std::vector<std::string> square = {"polygon", "0 0 0", "1 0 0", "1 0 1", "0 0 1"};
  std::vector<Answer> answers = Step({
      {0, {Module("E", {1, 2}), Module("T", {1, 2})}, 0, {}},
      {1, {Module("E", {1}), Module("F", {3})}, 0, square},
      {2, {Module("E", {1}), Module("P", {1, 2})}, 2, {}},
      {3, {Module("E", {}), Module("T", {1, 1})}, -2, {}},  // geometry only, no answer
      {4, {Module("E", {1}), Module("L", {1})}, 0, {}},     // a query without an object
  });
  ASSERT_EQ(answers.size(), 4u);
  ExpectAnswer(answers[0], 0, {1, 0});
  ExpectAnswer(answers[1], 1, {1});  // the polygon's two triangles answer once
  ExpectAnswer(answers[2], 2, {1});
  ExpectAnswer(answers[3], 4, {1});
  EXPECT_EQ(answers[3].module.parameters[0].value, 0.0f);

  EXPECT_TRUE(Step({}).empty());  // nothing sent, nothing answered

  // The scene was rebuilt: only this step's module is answered.
  answers = Step({{7, {Module("E", {1}), Module("T", {1, 2})}, 0, {}}});
  ASSERT_EQ(answers.size(), 1u);
  ExpectAnswer(answers[0], 7, {1});

  const std::string messages = Finish();
  EXPECT_EQ(
      Occurrences(messages, std::string("Field process ") + LUMVERA_PROGRAM + " initialized.\n"),
      1);
  EXPECT_EQ(Occurrences(messages, std::string("Field process ") + LUMVERA_PROGRAM + " exiting.\n"),
            1);
  EXPECT_EQ(ExitStatus(), "1\n");
}

TEST_F(LumveraFilesTest, RemoveObjectsOffCarriesTheSceneOver) {
  Start("specification_lumvera_keep.txt");
  std::vector<Answer> answers = Step({{0, {Module("E", {1}), Module("T", {1, 2})}, 0, {}}});
  ASSERT_EQ(answers.size(), 1u);
  ExpectAnswer(answers[0], 0, {1});

  // The query of the first step is answered again with this step's.
  answers = Step({{5, {Module("E", {1}), Module("T", {1, 2})}, 3, {}}});
  ASSERT_EQ(answers.size(), 2u);
  ExpectAnswer(answers[0], 0, {1});
  ExpectAnswer(answers[1], 5, {1});

  EXPECT_TRUE(Step({}).empty());  // a step without modules answers nothing
  Finish();
  EXPECT_EQ(ExitStatus(), "1\n");
}

}  // namespace

}  // namespace lumvera
