// A small field program for the link's end-to-end tests: it answers every communication
// module with what reached it, or, on a strings-only link, echoes strings and binary data.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "comm/communication.h"

using namespace lumvera;

namespace {

// A first parameter of this value makes the field end in the middle of a step.
constexpr float END_NOW = -1.0f;

void SetSlot(CommModule& module, int slot, float value) {
  module.parameters[slot].value = value;
  module.parameters[slot].is_set = 1;
}

// Answers E with: its first parameter + 1, the number of data lines, the sum of their
// first numbers, the turtle's position y (or -1), and the following module's first
// parameter (or -1 when there is none).
int AnswerModule(FieldLink& link, CommModule* two_modules, TurtleState* turtle) {
  CommModule& module = two_modules[0];
  const CommModule& following = two_modules[1];
  float first = module.parameter_count > 0 ? module.parameters[0].value : 0.0f;
  if (module.parameter_count > 0 && first == END_NOW) {
    std::fprintf(stderr, "echo_field - ending in the middle of a step\n");
    _exit(3);
  }
  int lines = 0;
  float sum = 0.0f;
  char line[IN_LINE_SIZE];
  int master = 0;
  while (ReadStringFromMaster(link, &master, line, sizeof line)) {
    ++lines;
    sum += static_cast<float>(std::atof(line));
  }
  float following_first = -1.0f;
  if (following.symbol[0] != '\0') {
    following_first = following.parameter_count > 0 ? following.parameters[0].value : 0.0f;
  }
  module.parameter_count = 5;
  SetSlot(module, 0, first + 1.0f);
  SetSlot(module, 1, static_cast<float>(lines));
  SetSlot(module, 2, sum);
  SetSlot(module, 3, turtle->position_count > 0 ? turtle->position[1] : -1.0f);
  SetSlot(module, 4, following_first);
  return 1;
}

// Reads exactly size bytes from master 0, going on in the master's next chunk when
// one of its Control lines stands where the bytes would.
bool ReadBytes(FieldLink& link, char* buffer, int size) {
  env_field& master = link.master_table[0];
  for (;;) {
    if (master.in_fp != nullptr) {
      long start = std::ftell(master.in_fp);
      char head[7] = {};
      std::size_t got = std::fread(head, 1, sizeof head, master.in_fp);
      std::clearerr(master.in_fp);
      std::fseek(master.in_fp, start, SEEK_SET);
      if (got == sizeof head && std::memcmp(head, "Control", sizeof head) == 0) {
        char* line = ReadItem(link, &master, "\n", nullptr, -1);
        if (line == nullptr || HandleControlLine(link, line, 0) != 1) return false;
        continue;
      }
    }
    return ReadItem(link, &master, nullptr, buffer, size) != nullptr;
  }
}

// "binary <element size> <element count>" announces a transfer, which is sent back.
void EchoBinary(FieldLink& link, const char* announcement) {
  int element_size = 0;
  int element_count = 0;
  if (std::sscanf(announcement, "binary %d %d", &element_size, &element_count) != 2 ||
      element_size <= 0 || element_count < 0) {
    return;
  }
  unsigned char length_bytes[4];
  if (!ReadBytes(link, reinterpret_cast<char*>(length_bytes), 4)) return;
  std::size_t length = length_bytes[0] | (length_bytes[1] << 8) | (length_bytes[2] << 16) |
                       (static_cast<std::size_t>(length_bytes[3]) << 24);
  std::vector<unsigned char> encoded(length);
  for (std::size_t at = 0; at < length; at += BINARY_PIECE_SIZE) {
    std::size_t piece = length - at < BINARY_PIECE_SIZE ? length - at : BINARY_PIECE_SIZE;
    if (!ReadBytes(link, reinterpret_cast<char*>(encoded.data() + at), static_cast<int>(piece)))
      return;
  }
  std::vector<unsigned char> data(static_cast<std::size_t>(element_size) * element_count);
  if (DecodeBinary(encoded.data(), length, element_size, element_count, data.data()) !=
      element_count) {
    std::fprintf(stderr, "echo_field - binary data does not decode\n");
    return;
  }
  SendBinaryToMaster(link, 0, data.data(), element_size, element_count);
}

int EchoStrings(FieldLink& link) {
  for (;;) {
    BeginTransmission(link);
    char line[IN_LINE_SIZE];
    int master = 0;
    while (ReadStringFromMaster(link, &master, line, sizeof line)) {
      if (link.master_table[0].binary_data && std::strncmp(line, "binary ", 7) == 0) {
        EchoBinary(link, line);
      } else {
        std::string echo = std::string("echo ") + line + "\n";
        SendStringToMaster(link, master, echo.c_str());
      }
    }
    int finished = EndTransmission(link);
    if (finished) return finished;
  }
}

}  // namespace

int main(int argc, char** argv) {
  FieldLink link;
  Status status = FieldInitialize(link, &argc, &argv);
  if (!status.ok()) {
    std::fprintf(stderr, "%s\n", status.message.c_str());
    FieldTerminate(link);
    return 0;
  }
  if (link.masters_in_use > 0 && link.master_table[0].strings_only) {
    EchoStrings(link);
  } else {
    ProcessCommModules(link, AnswerModule);
  }
  std::fprintf(stderr, "echo_field - finished\n");
  FieldTerminate(link);
  return 1;
}
