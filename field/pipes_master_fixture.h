// Test helper: the field side of a pipes link whose master is a file, so that
// tests of query collection and of the main loop run in one process.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "comm/communication.h"
#include "field/specification_file.h"

namespace pipes_master_fixture {

// Writes text to a file named after the test and returns its path.
inline std::string WriteTestFile(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + "field_" + name + "_" +
                           testing::UnitTest::GetInstance()->current_test_info()->name();
  std::FILE* file = std::fopen(path.c_str(), "w");
  EXPECT_NE(file, nullptr);
  std::fputs(text.c_str(), file);
  std::fclose(file);
  return path;
}

// Reads the specification file, connects master 0 over pipes with the given
// environment, and makes the transmission its input. Messages of the set-up
// are swallowed. The caller closes master_table[0].in_fp (and out_fp if set).
inline void ConnectPipesMaster(const std::string& specification, const std::string& environment,
                               const std::string& transmission) {
  const std::string spec_path = WriteTestFile("spec", specification);
  char program[] = "Lumvera";
  char* argv[] = {program, const_cast<char*>(spec_path.c_str()), nullptr};
  testing::internal::CaptureStderr();
  ReadSpecificationFile(2, argv);
  ClearMasterTable();
  const int connected = SetupFirstMaster(WriteTestFile("env", environment).c_str());
  testing::internal::GetCapturedStderr();
  EXPECT_NE(connected, 0);
  master_table[0].in_fp = std::fopen(WriteTestFile("input", transmission).c_str(), "r");
  master_table[0].out_fp = nullptr;
}

}  // namespace pipes_master_fixture
