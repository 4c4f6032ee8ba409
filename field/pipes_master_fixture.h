// Test helper: the field side of a pipes link whose master is a file, so that
// tests of query collection and of the main loop run in one process. It leaves
// no file behind: the specification file and the environment file are removed once
// read, and the transmission is an anonymous temporary file.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "comm/comm_link.h"
#include "comm/communication.h"
#include "field/specification_file.h"
#include "light/light_scene.h"

namespace lumvera {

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

// The text in a temporary file that goes away when it is closed, read from its start.
inline std::FILE* TransmissionFile(const std::string& text) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return nullptr;
  std::fputs(text.c_str(), file);
  std::rewind(file);
  return file;
}

// Reads the specification file into the scene, connects the link's master 0
// over pipes with the given environment, and makes the transmission its input.
// What the scene says while it reads the file is not passed on to its sink.
// The caller closes link.master_table[0].in_fp (and out_fp if set).
inline void ConnectPipesMaster(LightScene& scene, FieldLink& link, const std::string& specification,
                               const std::string& environment, const std::string& transmission) {
  const std::string spec_path = WriteTestFile("spec", specification);
  const std::string env_path = WriteTestFile("env", environment);
  MessageSink sink = std::move(scene.messages);
  scene.messages = nullptr;
  EXPECT_TRUE(ReadSpecificationFile(scene, spec_path.c_str()).ok());
  scene.messages = std::move(sink);
  ClearMasterTable(link);
  const int connected = SetupFirstMaster(link, env_path.c_str());
  std::remove(spec_path.c_str());
  std::remove(env_path.c_str());
  EXPECT_NE(connected, 0);
  link.master_table[0].in_fp = TransmissionFile(transmission);
  link.master_table[0].out_fp = nullptr;
}

}  // namespace pipes_master_fixture

}  // namespace lumvera
