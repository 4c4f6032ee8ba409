// Tests of the primitive-file reader: the real C preprocessor, statements in
// order, too few numbers, unknown and overlong words, and the word reader.
#include "geometry/primitive_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "light/light_scene.h"
#include "light/test_light_scene.h"
#include "platform/preprocess.h"

namespace lumvera {

namespace {

// A fixture whose scene writes its messages into an in-memory log and reads files through the real
// C preprocessor. Each test starts with both obstacle lists reset. Every file a test writes is
// removed at teardown.
class PrimitiveFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // Messages go to the log so that tests can compare LogText against exact expected strings.
    scene.messages = LogTo(log);
    // The hook hands each file to PreprocessFile. A test that sets it to nullptr gets the file's
    // text read as written.
    scene.preprocess = [](const std::string& path, std::string& text) {
      return PreprocessFile(path, text);
    };
    // After a reset each list has a first block with count 0, which the tests read through
    // first->count.
    ResetPrimitiveList(file_primitives);
    ResetPrimitiveList(field_primitives);
  }
  void TearDown() override {
    // std::remove's result is ignored, so a file that is already gone does no harm.
    for (const std::string& path : written_) std::remove(path.c_str());
  }
  // Reads the named file into the scene's obstacles, as the field does.
  int ReadPrimitiveFile(const char* name, int reset) {
    PrimitiveTarget target = {&scene.settings, &file_primitives, &field_primitives, {},
                              scene.messages,  scene.preprocess};
    return lumvera::ReadPrimitiveFile(name, reset, target);
  }
  void Add(PrimitiveList& list, const float v[9]) {
    // Stores one triangle of 9 floats, used to preload obstacles that a read must keep or drop;
    // the status is ignored.
    AddPrimitive(scene.settings, scene.messages, PRIM_TRIANGLE, 9, list, v);
  }
  // Writes text into a file of the temporary directory; the process id keeps
  // builds that run at the same time apart.
  std::string Write(const std::string& prefix, const std::string& name, const std::string& text) {
    // TempDir ends in a separator, so a prefix of "-" makes the file name itself begin with a
    // dash.
    const std::string path = testing::TempDir() + prefix + std::to_string(getpid()) + name;
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before it is read.
    std::ofstream(path) << text;
    written_.push_back(path);
    return path;
  }
  std::string Write(const std::string& name, const std::string& text) {
    return Write("", name, text);
  }

  MessageLog log;
  LightScene scene;
  PrimitiveList& file_primitives = scene.file_primitives;
  PrimitiveList& field_primitives = scene.field_primitives;

 private:
  std::vector<std::string> written_;
};

// Flattens the list block by block, in stored order: a polygon gives 12 floats and any other type
// 9. A polygon followed by a triangle therefore yields 21 floats.
std::vector<float> Vertices(const PrimitiveList& list) {
  std::vector<float> all;
  for (PrimitiveBlock* block = list.first; block; block = block->next)
    for (int i = 0; i < block->count; i++) {
      const Primitive& p = block->prims[i];
      all.insert(all.end(), p.vertices, p.vertices + (p.type == PRIM_POLYGON ? 12 : 9));
    }
  return all;
}

void ExpectVertices(const std::vector<float>& expected, const std::vector<float>& actual) {
  // The sizes are asserted first so the loop never indexes past the shorter vector. A failure
  // returns only from this helper, and the test goes on.
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); i++)
    EXPECT_NEAR(expected[i], actual[i], 1e-6f) << "float " << i;
}

// Reads the fixture file from the source tree through cc with reset 1. It expects a clean log and
// exactly two primitives, in the order the preprocessed text gives them.
TEST_F(PrimitiveFileTest, FixtureThroughThePreprocessor) {
  const std::string path = std::string(LUMVERA_SOURCE_DIR) + "/tests/data/primitive_scene.txt";
  EXPECT_EQ(ReadPrimitiveFile(path.c_str(), 1), 1);
  EXPECT_EQ(LogText(log), "");
  ASSERT_EQ(file_primitives.first->count, 2);
  EXPECT_EQ(file_primitives.first->prims[0].type, PRIM_POLYGON);
  EXPECT_EQ(file_primitives.first->prims[1].type, PRIM_TRIANGLE);
  // The ground first, as included; then the triangle rotated about z and
  // raised by the macro's 5.
  ExpectVertices({0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0, 0, 0, 5, 0, 1, 5, -1, 0, 5},
                 Vertices(file_primitives));
  // Obstacles keep the first material on both sides.
  EXPECT_EQ(file_primitives.first->prims[1].materials[0], &scene.settings.material_table[0]);
  EXPECT_EQ(file_primitives.first->prims[1].materials[1], &scene.settings.material_table[0]);
}

// Each case is written to the same file and read with reset 1, so every case starts from an empty
// list and the identity matrix.
TEST_F(PrimitiveFileTest, Statements) {
  // The unit triangle comes after the transformations, so its vertices show the matrix in effect
  // when it is read.
  const std::string unit = " triangle 0 0 0 1 0 0 0 1 0\n";
  // The expected message keeps only the first 1023 characters of this 2000-character word. The
  // rest of the word yields no second message.
  const std::string too_long(2000, 'a');
  // A 1501-digit number: the triangle fails on it, and that word and each later number are
  // reported one by one as unknown keywords.
  const std::string long_number = "1" + std::string(1500, '0');
  struct Case {
    const char* what;
    std::string text;
    std::string messages;
    std::vector<float> vertices;
  };
  // Worked numbers: with translate then rotate, (1,0,0) is turned to (0,1,0) and then raised to
  // (0,1,5). Multmatrix's last four numbers act as the translation (1,1,1), and scale is applied
  // after it: (1,0,0) becomes (2,1,1) and then (4,3,4). A statement short of numbers is skipped
  // with a warning, and the next keyword still takes effect. A triangle short of a number logs an
  // error, and the polygon after it is still read.
  const Case cases[] = {
      {"empty file", "", "", {}},
      {"only comments", "/* nothing */\n// here\n", "", {}},
      {"no transformation", unit, "", {0, 0, 0, 1, 0, 0, 0, 1, 0}},
      {"translate", "translate 0 0 5" + unit, "", {0, 0, 5, 1, 0, 5, 0, 1, 5}},
      {"translate then rotate",
       "translate 0 0 5 rotate 90 0 0 1" + unit,
       "",
       {0, 0, 5, 0, 1, 5, -1, 0, 5}},
      {"scale and multmatrix",
       "scale 2 3 4 multmatrix 1 0 0 0 0 1 0 0 0 0 1 0 1 1 1 1" + unit,
       "",
       {2, 3, 4, 4, 3, 4, 2, 6, 4}},
      {"push and pop",
       "pushmatrix translate 1 0 0 popmatrix" + unit,
       "",
       {0, 0, 0, 1, 0, 0, 0, 1, 0}},
      {"translate short of a number",
       "translate 1 2 rotate 90 0 0 1" + unit,
       "Warning: translate needs three parameters!\n",
       {0, 0, 0, 0, 1, 0, -1, 0, 0}},
      {"transformations short of numbers",
       "rotate 90 0 1 scale 2 2 multmatrix 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15" + unit,
       "Warning: rotate needs four parameters!\n"
       "Warning: scale needs three parameters!\n"
       "Warning: multmatrix needs 16 parameters!\n",
       {0, 0, 0, 1, 0, 0, 0, 1, 0}},
      {"material stops at the next keyword",
       "material 1 2 3 polygon 0 0 0 1 0 0 1 1 0 0 1 0",
       "",
       {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}},
      {"first statement pops",
       "popmatrix" + unit,
       "Error: the last matrix cannot be popped.\n",
       {0, 0, 0, 1, 0, 0, 0, 1, 0}},
      {"unknown keyword and its numbers",
       "bogus 1 2.5\n" + unit,
       "Uknown keyword: bogus.\nUknown keyword: 1.\nUknown keyword: 2.5.\n",
       {0, 0, 0, 1, 0, 0, 0, 1, 0}},
      {"keywords are case-sensitive",
       "Triangle 0",
       "Uknown keyword: Triangle.\nUknown keyword: 0.\n",
       {}},
      {"triangle short of a number",
       "triangle 0 0 0 1 0 0 0 1 polygon 0 0 0 1 0 0 1 1 0 0 1 0",
       "Error reading triangle.\n",
       {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}},
      {"polygon at the end of the file", "polygon 1 2 3", "Error reading polygon.\n", {}},
      {"number glued to a word",
       "triangle 0 0 0 1 0 0 0 1 0x",
       "Error reading triangle.\nUknown keyword: 0x.\n",
       {}},
      {"overlong word",
       too_long + unit,
       "Uknown keyword: " + too_long.substr(0, 1023) + ".\n",
       {0, 0, 0, 1, 0, 0, 0, 1, 0}},
      {"overlong number",
       "triangle 0 0 " + long_number + " 1 0 0 0 1 0\n",
       "Error reading triangle.\nUknown keyword: " + long_number.substr(0, 1023) +
           ".\nUknown keyword: 1.\nUknown keyword: 0.\nUknown keyword: 0.\nUknown keyword: "
           "0.\nUknown keyword: 1.\nUknown keyword: 0.\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = Write("primitive_statements.txt", c.text);
    log.clear();
    // Every case returns 1, even with malformed statements: errors in the text are logged, but
    // they do not fail the read.
    EXPECT_EQ(ReadPrimitiveFile(path.c_str(), 1), 1);
    // Even the "Error" texts are logged at the warning level.
    EXPECT_TRUE(AllAt(log, MessageLevel::WARNING));
    EXPECT_EQ(LogText(log), c.messages);
    ExpectVertices(c.vertices, Vertices(file_primitives));
  }
}

// With verbose set, each statement echoes a line. The echo follows each pop, including the refused
// second one: after the push and one pop, only one matrix is left.
TEST_F(PrimitiveFileTest, VerboseMessages) {
  scene.settings.verbose = 1;
  const std::string path =
      Write("primitive_verbose.txt",
            "material 1 2 3\npushmatrix\ntranslate 0 0 5\nrotate 90 0 0 1\nscale 1 1 1\n"
            "multmatrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\npopmatrix\npopmatrix\n"
            "triangle 0 0 0 1 0 0 0 1 0\npolygon 0 0 0 1 0 0 1 1 0 0 1 0\n");
  EXPECT_EQ(ReadPrimitiveFile(path.c_str(), 1), 1);
  // Only the pop the stack refuses is a warning; the rest is for verbose eyes.
  EXPECT_EQ(LogText(log, MessageLevel::WARNING), "Error: the last matrix cannot be popped.\n");
  EXPECT_EQ(LogText(log),
            "Material read (3 parameters).\n"
            "PushMatrix.\n"
            "Translate: 0 0 5.\n"
            "Rotate: 90 0 0 1.\n"
            "Scale:1 1 1.\n"
            "MultMatrix.\n"
            "PopMatrix.\n"
            "Error: the last matrix cannot be popped.\n"
            "PopMatrix.\n"
            "Triangle: 9 parameter(s) read: 0 0 0 1 0 0 0 1 0\n"
            "Polygon: 12 parameter(s) read: 0 0 0 1 0 0 1 1 0 0 1 0\n"
            "3D primitive file read.\n");
}

// Reset 0 appends to the obstacles read before and leaves the field's list alone. Reset 1 empties
// both lists before reading.
TEST_F(PrimitiveFileTest, ResetFlagAndMatrixStack) {
  const float v[9] = {9, 9, 9, 8, 9, 9, 9, 8, 9};
  Add(file_primitives, v);
  Add(field_primitives, v);
  // Each file starts from the identity: its triangle stays where it is.
  const std::string path = Write("primitive_reset.txt", "triangle 0 0 0 1 0 0 0 1 0\n");

  EXPECT_EQ(ReadPrimitiveFile(path.c_str(), 0), 1);
  // Nine preloaded floats, then the file's triangle unmoved, because each file starts from the
  // identity.
  ExpectVertices({9, 9, 9, 8, 9, 9, 9, 8, 9, 0, 0, 0, 1, 0, 0, 0, 1, 0}, Vertices(file_primitives));
  EXPECT_EQ(field_primitives.first->count, 1);

  EXPECT_EQ(ReadPrimitiveFile(path.c_str(), 1), 1);
  ExpectVertices({0, 0, 0, 1, 0, 0, 0, 1, 0}, Vertices(file_primitives));
  // The field's primitive is dropped too, leaving its first block empty.
  EXPECT_EQ(field_primitives.first->count, 0);
}

TEST_F(PrimitiveFileTest, MissingFileKeepsTheObstacles) {
  const float v[9] = {9, 9, 9, 8, 9, 9, 9, 8, 9};
  Add(file_primitives, v);
  // A null or empty name returns 0. The log is cleared afterwards, so whatever these calls log is
  // not checked.
  EXPECT_EQ(ReadPrimitiveFile(nullptr, 1), 0);
  EXPECT_EQ(ReadPrimitiveFile("", 1), 0);
  const std::string missing =
      testing::TempDir() + "primitive_not_there_" + std::to_string(getpid());
  log.clear();
  EXPECT_EQ(ReadPrimitiveFile(missing.c_str(), 1), 0);
  EXPECT_TRUE(AllAt(log, MessageLevel::WARNING));
  EXPECT_EQ(LogText(log), "Cannot open primitive file " + missing + ".\n");
  // A file that cannot be opened leaves the reset undone: the preloaded triangle remains.
  EXPECT_EQ(file_primitives.first->count, 1);
}

TEST_F(PrimitiveFileTest, MissingPreprocessorKeepsTheObstacles) {
  const float v[9] = {9, 9, 9, 8, 9, 9, 9, 8, 9};
  Add(file_primitives, v);
  const std::string path = Write("primitive_no_cc.txt", "triangle 0 0 0 1 0 0 0 1 0\n");
  // getenv may return null, which is kept as an empty string.
  const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // PATH points at a directory that does not exist, so cc cannot be found.
  setenv("PATH", (testing::TempDir() + "no_such_directory").c_str(), 1);
  const int read = ReadPrimitiveFile(path.c_str(), 1);
  const std::string messages = LogText(log);
  // PATH is restored before any expectation, so the ASSERT below cannot leave later tests without
  // cc.
  setenv("PATH", saved_path.c_str(), 1);
  EXPECT_EQ(read, 0);
  EXPECT_EQ(messages,
            "Cannot run the C preprocessor cc on " + path + ": No such file or directory.\n");
  // The read failed before the reset, so the preloaded triangle with x 9 is still the only one.
  ASSERT_EQ(file_primitives.first->count, 1);
  EXPECT_EQ(file_primitives.first->prims[0].vertices[0], 9.0f);
}

TEST_F(PrimitiveFileTest, FailingPreprocessorKeepsTheObstacles) {
  // Half a text would replace every obstacle read so far.
  const float v[9] = {9, 9, 9, 8, 9, 9, 9, 8, 9};
  Add(file_primitives, v);
  const std::string path =
      Write("primitive_bad_include.txt", "triangle 0 0 0 1 0 0 0 1 0\n#include \"not_there.h\"\n");
  const int read = ReadPrimitiveFile(path.c_str(), 1);
  const std::string messages = LogText(log);
  EXPECT_EQ(read, 0);
  // find is used rather than equality, so other lines the log may hold around this one do not
  // matter.
  EXPECT_NE(messages.find("The C preprocessor cc failed on " + path + " (exit status 1).\n"),
            std::string::npos)
      << messages;
  ASSERT_EQ(file_primitives.first->count, 1);
  EXPECT_EQ(file_primitives.first->prims[0].vertices[0], 9.0f);
}

// Without a hook, the "#" line gives no message and both primitives are stored.
TEST_F(PrimitiveFileTest, WithoutAPreprocessorTheFileIsReadAsItIs) {
  scene.preprocess = nullptr;
  const std::string path = Write("primitive_plain.txt",
                                 "# a line marker\ntriangle 0 0 0 1 0 0 0 1 0\n"
                                 "polygon 0 0 0 1 0 0 1 1 0 0 1 0\n");
  EXPECT_EQ(ReadPrimitiveFile(path.c_str(), 1), 1);
  EXPECT_EQ(LogText(log), "");
  EXPECT_EQ(file_primitives.first->count, 2);
}

TEST_F(PrimitiveFileTest, NamesReachThePreprocessorAsOneArgument) {
  // Blanks, shell syntax and a leading '-' are all just part of the name.
  const std::string dir = testing::TempDir();
  const std::string odd = Write("primitive $(touch x) ; a'b.txt", "triangle 0 0 0 1 0 0 0 1 0\n");
  EXPECT_EQ(ReadPrimitiveFile(odd.c_str(), 1), 1);
  EXPECT_EQ(file_primitives.first->count, 1);

  // The name passed below starts with "-", which cc would take as an option unless it arrives as a
  // file name.
  const std::string dashed = Write("-", "primitive.txt", "polygon 0 0 0 1 0 0 1 1 0 0 1 0\n");
  char old_dir[4096];
  ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // Passing the name relative to the temporary directory makes the argument itself begin with the
  // dash.
  const int read = ReadPrimitiveFile(dashed.substr(dir.size()).c_str(), 1);
  // The old directory is restored before the expectations, so a failing check cannot leave later
  // tests in the temporary directory.
  ASSERT_EQ(chdir(old_dir), 0);
  EXPECT_EQ(read, 1);
  // One primitive, because reset 1 dropped the triangle read from the first file.
  ASSERT_EQ(file_primitives.first->count, 1);
  EXPECT_EQ(file_primitives.first->prims[0].type, PRIM_POLYGON);
}

// ReadFloats reads up to n numbers and stops at a word that is not wholly a number. It keeps that
// word for the next ReadPrimitiveWord.
TEST_F(PrimitiveFileTest, ReadFloatsKeepsTheWordThatEndsTheList) {
  // Zero-initialised, so reading starts at offset 0 of the text.
  PrimitiveStream stream = {};
  stream.text = "1 2.5\n-3e2 0x10 1.5abc 4\n#\nnext";
  float out[8];
  // Four words are read even though eight are allowed: -3e2 is -300 and 0x10 is 16, and "1.5abc"
  // ends the list.
  ASSERT_EQ(ReadFloats(stream, out, 8), 4);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], 2.5f);
  EXPECT_EQ(out[2], -300.0f);
  EXPECT_EQ(out[3], 16.0f);
  ASSERT_TRUE(ReadPrimitiveWord(stream));  // the kept word comes first
  EXPECT_STREQ(stream.word, "1.5abc");
  // Reads the "4".
  EXPECT_EQ(ReadFloats(stream, out, 1), 1);
  // A count of 0 reads nothing, so "#" is left for the word reader.
  EXPECT_EQ(ReadFloats(stream, out, 0), 0);
  ASSERT_TRUE(ReadPrimitiveWord(stream));
  EXPECT_STREQ(stream.word, "#");
  // The white space after the word stays unread: a bare "#" ends its own line.
  EXPECT_EQ(stream.text[stream.at], '\n');
  ASSERT_TRUE(ReadPrimitiveWord(stream));
  EXPECT_STREQ(stream.word, "next");
  // False once the text is used up.
  EXPECT_FALSE(ReadPrimitiveWord(stream));
}

}  // namespace

}  // namespace lumvera
