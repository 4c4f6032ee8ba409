// Test helper: a scratch directory of its own for each test, where the build's
// programs run with a TMPDIR of their own, and what they write can be read.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace lumvera {

// How a program ended and what it printed.
struct ProgramResult {
  int status = -1;
  std::string out;
  std::string err;
};

// A CSV file's rows by their first cell, each the cells after it.
using CsvRows = std::map<std::string, std::vector<std::string>>;

class ScratchDirectoryTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = "/tmp/lumvera-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    std::filesystem::create_directory(directory_ / "tmp");
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string Path(const std::string& name) const { return (directory_ / name).string(); }
  void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(directory_ / name) << text;
  }
  std::string ReadFile(const std::filesystem::path& name) const {
    std::ifstream file(directory_ / name);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  // The names in the scratch directory, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // What the programs left in their TMPDIR besides the lock file of the keys
  // that lumvera-run claims for its fields.
  std::vector<std::string> LeftInTmp() const {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(directory_ / "tmp")) {
      std::string name = entry.path().filename().string();
      if (name.rfind("lumvera-run-keys-", 0) != 0) left.push_back(name);
    }
    return left;
  }

  // Runs a shell command in the scratch directory with its own TMPDIR; its
  // output files are read and removed.
  ProgramResult RunShell(const std::string& shell_command) {
    const std::string command = "cd '" + directory_.string() + "' || exit 99; export TMPDIR='" +
                                (directory_ / "tmp").string() + "'; (" + shell_command +
                                ") > out.txt 2> err.txt";
    ProgramResult result;
    const int status = std::system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile("out.txt");
    result.err = ReadFile("err.txt");
    std::filesystem::remove(directory_ / "out.txt");
    std::filesystem::remove(directory_ / "err.txt");
    return result;
  }
  ProgramResult RunProgram(const std::string& program, const std::string& arguments) {
    return RunShell("'" + program + "' " + arguments);
  }

  CsvRows ReadCsv(const std::string& name) const {
    CsvRows rows;
    std::istringstream text(ReadFile(name));
    std::string line;
    while (std::getline(text, line)) {
      if (line.empty()) continue;
      // Every cell, the empty last one too.
      std::vector<std::string> cells(1);
      for (char c : line) {
        if (c == ',') {
          cells.emplace_back();
        } else {
          cells.back() += c;
        }
      }
      rows[cells[0]] = std::vector<std::string>(cells.begin() + 1, cells.end());
    }
    return rows;
  }

  std::filesystem::path directory_;
};

}  // namespace lumvera
