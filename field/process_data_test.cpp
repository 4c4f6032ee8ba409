// Tests of the main loop run in process over a pipes link whose input and
// output are files: the hit count of a step over all its runs, and the end
// of a link that carries strings only.
#include "field/process_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "comm/comm_link.h"
#include "comm/communication.h"
#include "field/pipes_master_fixture.h"
#include "field/specification_file.h"
#include "light/light_scene.h"
#include "light/test_light_scene.h"

namespace lumvera {

namespace {

using namespace pipes_master_fixture;

// Reads the specification file into the scene, connects a link of its own to
// master 0 over pipes with the given transmission as its input, runs the loop
// to the master's end and returns what the scene said meanwhile.
std::string RunSteps(LightScene& scene, const std::string& specification,
                     const std::string& transmission) {
  FieldLink link;
  ConnectPipesMaster(scene, link, specification,
                     "communication type: pipes\nturtle position: %f %f %f\n"
                     "turtle heading: %f %f %f\nturtle left: %f %f %f\nturtle up: %f %f %f\n",
                     transmission);
  link.master_table[0].out_fp = std::tmpfile();
  MessageLog log;
  scene.messages = LogTo(log);
  EXPECT_TRUE(ProcessData(scene, link).ok());
  scene.messages = nullptr;
  std::string messages = LogText(log);
  std::fclose(link.master_table[0].in_fp);
  std::fclose(link.master_table[0].out_fp);
  link.master_table[0].in_fp = nullptr;
  link.master_table[0].out_fp = nullptr;
  return messages;
}

// Every number that follows `prefix` in the text, in order.
std::vector<long> NumbersAfter(const std::string& text, const std::string& prefix) {
  std::vector<long> numbers;
  for (std::size_t at = text.find(prefix); at != std::string::npos;
       at = text.find(prefix, at + 1)) {
    numbers.push_back(std::strtol(text.c_str() + at + prefix.size(), nullptr, 10));
  }
  return numbers;
}

TEST(ProcessData, HitsOfAStepCoverAllItsRuns) {
  // A black square under vertical rays: a ray that meets it ends there, so
  // each run's hits are its rays that hit an object.
  const std::string specification =
      "domain size: 10x10x10\nposition: -5 -5 -5\ngrid size: 4x4x4\nseed: 3\n"
      "ray density: 20\nverbose: 1\nnumber of runs: 3\nmaximum depth: 1\n"
      "leaf material (top): 0 0 0 0 1\nleaf material (bottom): 0 0 0 0 1\n";
  const std::string step = "0 ?E(1)P(4,4)\n 0 0 0\n 1 0 0\n 0 0 1\n 0 1 0\nControl: 5 0\n";
  LightScene scene;
  const std::string messages = RunSteps(scene, specification, step + step + "Control: 8 0\n");
  const std::vector<long> run_hits = NumbersAfter(messages, "rays hit an object (");
  const std::vector<long> step_hits = NumbersAfter(messages, "Lumvera - total number of hits: ");
  ASSERT_EQ(run_hits.size(), 6u) << messages;
  ASSERT_EQ(step_hits.size(), 2u) << messages;
  for (int s = 0; s < 2; ++s) {
    const long sum = run_hits[3 * s] + run_hits[3 * s + 1] + run_hits[3 * s + 2];
    EXPECT_GT(run_hits[3 * s], 0) << s;
    // Counted from 0 in every step, over every run of it.
    EXPECT_EQ(step_hits[s], sum) << s;
  }
}

// A strings-only link carries no modules; the loop still reads each step to
// the master's Control line, so the master's finish ends it (it used to run
// through empty steps for ever, which the alarm turns into a failure here).
TEST(ProcessDataDeathTest, StringsOnlyLinkStillEndsAtTheMastersFinish) {
  LightScene scene;
  FieldLink link;
  ConnectPipesMaster(scene, link, "ray density: 1\n",
                     "communication type: pipes\nstrings only: on\n",
                     "0 ?E(1)\nsome string\nDend\nControl: 5 0\nControl: 8 0\n");
  std::FILE* out = std::tmpfile();
  link.master_table[0].out_fp = out;
  const auto run = [&scene, &link, out] {
    alarm(5);
    if (!ProcessData(scene, link).ok()) std::_Exit(2);
    std::rewind(out);
    char answers[64] = {};
    const std::size_t length = std::fread(answers, 1, sizeof answers - 1, out);
    // One step ends at "Dend", one at each Control line; the last by the finish.
    const bool ok = link.master_table[0].control_in == CONTROL_FINISHED &&
                    link.master_table[0].role != ROLE_NONE &&
                    std::string(answers, length) == "Control: 5\nControl: 5\nControl: 5\n";
    std::_Exit(ok ? 7 : 1);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(7), "");
  std::fclose(link.master_table[0].in_fp);
  std::fclose(out);
  link.master_table[0].in_fp = nullptr;
  link.master_table[0].out_fp = nullptr;
}

}  // namespace

}  // namespace lumvera
