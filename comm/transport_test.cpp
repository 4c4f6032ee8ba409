// Tests of the tokenizer, reading and writing items, and the semaphore pair.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "comm/communication.h"

namespace lumvera {

namespace {

// The process id in the name keeps test processes running side by side from sharing one file.
std::string TempPath(const char* stem) {
  return std::string(LUMVERA_BINARY_DIR) + "/" + stem + std::to_string(getpid());
}

// Binary mode writes CR bytes and zero bytes exactly as given; the file is assumed to open.
void WriteFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

std::string ReadFile(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  // A readable marker instead of a crash, so the comparison fails with a clear value.
  if (file == nullptr) return "(missing)";
  int c = 0;
  while ((c = std::fgetc(file)) != EOF) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

// A field-side connection over files whose input is the file at path; in_name gets its own copy of
// the path.
class FilesConnection : public testing::Test {
 protected:
  void SetUp() override {
    InitializeConnection(&connection);
    connection.role = ROLE_FIELD_SIDE;
    connection.comm_type = COMM_FILES;
    connection.chunk_limit = 100;
    path = TempPath("transport_in");
    connection.in_name = strdup(path.c_str());
    // Every message is then prefixed "fld - ", as the expected texts show.
    SetProcessName(link, "fld");
  }
  void TearDown() override {
    CloseInput(&connection);
    if (connection.out_fp != nullptr) std::fclose(connection.out_fp);
    ReleaseConnectionStrings(&connection);
    std::remove(path.c_str());
  }
  // With a null buffer and size -1 each ReadItem call returns one token, here one non-empty line;
  // the loop stops at the first null, which for a file is its end, and stderr is kept for the
  // caller.
  std::vector<std::string> ReadAllLines(std::string* messages) {
    std::vector<std::string> lines;
    testing::internal::CaptureStderr();
    while (char* line = ReadItem(link, &connection, "\n", nullptr, -1)) lines.push_back(line);
    *messages = testing::internal::GetCapturedStderr();
    return lines;
  }
  CommLink link;
  env_field connection;
  std::string path;
};

TEST_F(FilesConnection, LinesAreTokensAndTheEndOfFileIsReported) {
  std::string long_line(3000, 'x');
  // On the field side a Control line is an ordinary line, the two empty lines yield no token and
  // are skipped, and the 3000-character line comes in two reads: one full fgets buffer of 2047
  // characters, then the other 953.
  WriteFile(path, "first\n\n\nControl: 5 0\n" + long_line + "\nlast");
  std::string messages;
  std::vector<std::string> lines = ReadAllLines(&messages);
  std::vector<std::string> expected = {"first", "Control: 5 0", std::string(2047, 'x'),
                                       std::string(953, 'x'), "last"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(messages, "fld - warning - the end of file reached!\n");
  EXPECT_EQ(connection.control_in, CONTROL_LAST_CHUNK);
  EXPECT_EQ(connection.in_fp, nullptr);
  // Within the same chunk nothing more arrives.
  EXPECT_EQ(ReadItem(link, &connection, "\n", nullptr, -1), nullptr);
}

// A peer that writes through a Windows text stream ends its lines with CR LF.
TEST_F(FilesConnection, CrLfLineEndsReadAsLineEnds) {
  // Each CR LF becomes LF before tokenizing, so "\r\n" alone is an empty line; a CR inside a line,
  // or at the end with no LF after it, is kept.
  WriteFile(path, "first\r\nDbegin\r\n\r\nControl: 5 0\r\nlone\rcarriage return\nlast\r");
  std::string messages;
  std::vector<std::string> lines = ReadAllLines(&messages);
  std::vector<std::string> expected = {"first", "Dbegin", "Control: 5 0", "lone\rcarriage return",
                                       "last\r"};
  EXPECT_EQ(lines, expected);
}

TEST_F(FilesConnection, ReaderWaitsUntilTheWriterHasClosedTheFile) {
  // The file must not exist yet, so the reader's first call has to poll.
  std::remove(path.c_str());
  std::thread writer([&] {
    PlatformSleep(100);  // the reader starts polling before the file exists
#ifdef _WIN32
    // Created and held in one call; a held file cannot be renamed.
    std::FILE* file = PlatformCreateTransferFile(path.c_str());
    std::fputs("first half\n", file);
    std::fflush(file);
#else
    // Written under another name and moved in place, so that it appears already held.
    std::string draft = path + ".draft";
    std::FILE* file = PlatformCreateTransferFile(draft.c_str());
    std::fputs("first half\n", file);
    std::fflush(file);
    std::rename(draft.c_str(), path.c_str());
#endif
    PlatformSleep(100);  // a reader that did not wait would see only the first half
    std::fputs("second half\n", file);
    std::fclose(file);
  });
  std::string messages;
  std::vector<std::string> lines = ReadAllLines(&messages);
  writer.join();
  // Both lines arrive, so the first read waited until the writer's fclose, not just until the file
  // existed.
  EXPECT_EQ(lines, (std::vector<std::string>{"first half", "second half"}));
  EXPECT_EQ(messages, "fld - warning - the end of file reached!\n");
}

TEST_F(FilesConnection, MasterSideStopsAtControlLineAndSplitsTheIndex) {
  connection.role = ROLE_MASTER_SIDE;
  WriteFile(path, "12 E(1,2)\nControl: 4\nnever read\n");
  // Space is a delimiter here, so the first token is "12".
  char* index = ReadItem(link, &connection, " ,;:\n", nullptr, -1);
  ASSERT_NE(index, nullptr);
  EXPECT_STREQ(index, "12");
  // The cursor still points into the same line, and with only "\n" as delimiter the rest,
  // "E(1,2)", comes back whole.
  char* rest = ReadItem(link, &connection, "\n", nullptr, -1);
  ASSERT_NE(rest, nullptr);
  EXPECT_STREQ(rest, "E(1,2)");
  // The next line starts with "Control", which ends the master's chunk; atoi skips the blank after
  // "Control:" and gives 4, and the file is closed.
  EXPECT_EQ(ReadItem(link, &connection, "\n", nullptr, -1), nullptr);
  EXPECT_EQ(connection.control_in, 4);
  EXPECT_EQ(connection.in_fp, nullptr);
}

TEST_F(FilesConnection, BytesAreReadExactlyAndAControlLineEndsThem) {
  connection.role = ROLE_MASTER_SIDE;
  WriteFile(path, std::string("\x01\x02\x00\x03", 4) + "Control: 1\n");
  char buffer[8] = {};
  EXPECT_EQ(ReadItem(link, &connection, nullptr, buffer, 4), buffer);
  EXPECT_EQ(std::memcmp(buffer, "\x01\x02\x00\x03", 4), 0);
  // The peek sees "Control" before the next 4 bytes are read; its flag, 1, is what the test
  // expects CONTROL_FIRST_CHUNK to be.
  EXPECT_EQ(ReadItem(link, &connection, nullptr, buffer, 4), nullptr);
  EXPECT_EQ(connection.control_in, CONTROL_FIRST_CHUNK);

  // The control line closed the file; a read count of 0 makes ReadItem open it again.
  connection.read_count = 0;
  WriteFile(path, "ab");
  testing::internal::CaptureStderr();
  // Only 2 of the 4 bytes are there, so fread comes up short.
  EXPECT_EQ(ReadItem(link, &connection, nullptr, buffer, 4), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "fld - didn't manage to read 4 bytes.\n");
}

TEST_F(FilesConnection, ReadFailures) {
  // Any type past COMM_SOCKETS is refused before the read count changes.
  connection.comm_type = 7;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadItem(link, &connection, "\n", nullptr, -1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "fld - internal error.\n");

  connection.comm_type = COMM_PIPES;  // no stream
  // A pipe with no stream returns null without a message.
  EXPECT_EQ(ReadItem(link, &connection, "\n", nullptr, -1), nullptr);
  EXPECT_EQ(ReadItem(link, nullptr, "\n", nullptr, -1), nullptr);
}

TEST_F(FilesConnection, WriteRefusesAFullChunkOnlyWhenChecked) {
  std::string out = TempPath("transport_out");
  connection.out_fp = std::fopen(out.c_str(), "wb");
  connection.chunk_limit = 2;
  connection.items_sent = 2;
  // Refusal needs items_sent above chunk_limit: 2 is not above 2, so this item is written.
  EXPECT_EQ(WriteItem(link, &connection, "a\n", -1, 1), 1);
  connection.items_sent = 3;
  EXPECT_EQ(WriteItem(link, &connection, "b\n", -1, 1), 0);
  EXPECT_EQ(WriteItem(link, &connection, "c\n", -1, 0), 1);
  // With a size, fwrite copies the bytes, the zero byte included; size -1 writes a string with
  // fputs.
  EXPECT_EQ(WriteItem(link, &connection, "\x00\x01z", 3, 0), 1);
  std::fclose(connection.out_fp);
  connection.out_fp = nullptr;
  EXPECT_EQ(ReadFile(out), std::string("a\nc\n\x00\x01z", 7));
  // No output stream or no data returns 0.
  EXPECT_EQ(WriteItem(link, &connection, "d\n", -1, 0), 0);
  EXPECT_EQ(WriteItem(link, &connection, nullptr, -1, 0), 0);
  std::remove(out.c_str());
}

TEST(Semaphores, NamesCarryTheKey) {
  char name[32];
  // 'a' or 'b' for the semaphore, then the key in decimal.
  SemaphoreName(name, sizeof name, 0, 0);
  EXPECT_STREQ(name, "a0");
  SemaphoreName(name, sizeof name, 1, 52);
  EXPECT_STREQ(name, "b52");
}

TEST(Semaphores, MasterCreatesFieldOpensAndTakesTheFirstTurn) {
  CommLink link;
  SetProcessName(link, "fld");
  env_field field{};
  field.role = ROLE_FIELD_SIDE;
  field.key = 100000 + getpid();  // above every key a master computes (16 bits)
  testing::internal::CaptureStderr();
  // The master has not created the pair yet, so opening fails and leaves no handle behind.
  EXPECT_EQ(OpenSemaphores(link, &field), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "fld - cannot get semaphore\n");
  EXPECT_EQ(field.semid.hSem0, nullptr);

  env_field master{};
  master.role = ROLE_MASTER_SIDE;
  master.key = field.key;
  ASSERT_EQ(OpenSemaphores(link, &master), 1);
  ASSERT_EQ(OpenSemaphores(link, &field), 1);
  // The field took semaphore 1's count; semaphore 0 starts empty.
  EXPECT_EQ(PlatformTryWaitSemaphore(master.semid.hSem1), 0);
  EXPECT_EQ(PlatformTryWaitSemaphore(field.semid.hSem0), 0);
  // A release of semaphore 0 hands the field exactly one turn.
  PlatformReleaseSemaphore(master.semid.hSem0);
  EXPECT_EQ(PlatformTryWaitSemaphore(field.semid.hSem0), 1);

  CloseSemaphores(&field);
  CloseSemaphores(&master);
  EXPECT_EQ(master.semid.hSem0, nullptr);
  EXPECT_EQ(master.semid.hSem1, nullptr);

  env_field other{};  // ROLE_NONE opens nothing and succeeds
  EXPECT_EQ(OpenSemaphores(link, &other), 1);
  EXPECT_EQ(other.semid.hSem0, nullptr);
}

}  // namespace

}  // namespace lumvera
