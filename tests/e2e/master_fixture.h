// What the tests that act as a master share: modules built from values, the
// answers of a step, and a test that runs in a scratch directory of its own,
// where the transfer files of its links are made.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "comm/comm_master.h"

namespace lumvera {

namespace master_fixture {

inline CommModule Module(const char* symbol, std::vector<float> values) {
  CommModule module{};
  std::snprintf(module.symbol, sizeof module.symbol, "%s", symbol);
  module.parameter_count = static_cast<std::int32_t>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    module.parameters[i].value = values[i];
    module.parameters[i].is_set = 1;
  }
  return module;
}

// One answer line: the module index, the module, and its slots' values.
struct Answer {
  std::uint32_t id;
  CommModule module;
  std::vector<float> values;
};

// Every answer of one field for the current step.
inline std::vector<Answer> ReadAnswers(MasterLink& link, int index) {
  std::vector<Answer> answers;
  Answer answer{};
  while (CMGetModule(link, index, &answer.id, &answer.module)) {
    answer.values.clear();
    for (int i = 0; i < answer.module.parameter_count; ++i)
      answer.values.push_back(answer.module.parameters[i].value);
    answers.push_back(answer);
  }
  return answers;
}

// The turtle at the origin, heading along z, left along x, up along y.
inline TurtleState UprightTurtle() {
  TurtleState turtle{};
  turtle.heading[2] = 1;
  turtle.left[0] = 1;
  turtle.up[1] = 1;
  return turtle;
}

class InScratchDirectory : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = "/tmp/lumvera-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }

  void TearDown() override {
    CMCloseFields(link);
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

  static void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(name) << text;
  }

  // Starts the built Lumvera over the files transport, as field 0, with the
  // given specification file text; F is its interpreted module.
  void StartLumvera(const std::string& specification) {
    WriteFile("spec.txt", specification);
    WriteFile("field.e", std::string("executable: ") + LUMVERA_BINARY_DIR +
                             "/bin/Lumvera spec.txt\n"
                             "communication type: files\n"
                             "turtle position: %f %f %f\n"
                             "turtle heading: %f %f %f\n"
                             "turtle left: %f %f %f\n"
                             "turtle up: %f %f %f\n"
                             "interpreted modules: F\n");
    ASSERT_EQ(CMAddProcess(link, "field.e"), 0);
  }

  // The test's master side, as a master program owns one.
  MasterLink link;
  std::filesystem::path directory_;
  std::filesystem::path previous_;
};

}  // namespace master_fixture

}  // namespace lumvera
