// The OBJ reader: the index forms, groups and materials it accepts, and the lines it
// refuses, each with the line's number.
#include "tools/scene_input/obj_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace lumvera {

namespace {

// Four corners of a unit square in the plane y = 0. In OBJ they are vertices 1 to 4, which become
// 0 to 3 once read.
const char* SQUARE_VERTICES = "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\n";

// The corners of every face, as zero-based vertex indices.
std::vector<std::vector<std::uint32_t>> Faces(const ObjScene& scene) {
  std::vector<std::vector<std::uint32_t>> faces;
  for (const ObjFace& face : scene.faces) {
    // Copies each face's slice of corners into its own vector. The casts give the iterator
    // arithmetic a signed offset.
    faces.emplace_back(
        scene.corners.begin() + static_cast<long>(face.first_corner),
        scene.corners.begin() + static_cast<long>(face.first_corner + face.corner_count));
  }
  return faces;
}

TEST(ObjReaderTest, IndexFormsAndRelativeIndicesGiveTheSameCorners) {
  struct Case {
    const char* face;
    std::vector<std::uint32_t> corners;
  };
  // The texture and normal parts are only checked for form and then dropped. A negative index
  // counts back from the vertices read so far: with 4 vertices, -4 is 0 and -1 is 3. A comment
  // after the corners, tabs and a final '\r' are dropped as well.
  const Case cases[] = {
      {"f 1 2 3 4", {0, 1, 2, 3}},
      {"f 1/1 2/2 3/3", {0, 1, 2}},
      {"f 1/1/1 2/2/2 3/3/3 4/4/4", {0, 1, 2, 3}},
      {"f 4//1 3//1 2//1", {3, 2, 1}},
      {"f -4 -3 -2 -1", {0, 1, 2, 3}},
      {"f -1/-1/-1 -2//-2 1", {3, 2, 0}},
      {"f 1 2 3 # a comment after the corners", {0, 1, 2}},
      {"f\t1\t2   3\r", {0, 1, 2}},
  };
  for (const Case& c : cases) {
    std::istringstream in(std::string(SQUARE_VERTICES) + c.face + "\n");
    ObjScene scene;
    std::string error;
    ASSERT_TRUE(ReadObj(in, scene, error)) << c.face << ": " << error;
    ASSERT_EQ(scene.faces.size(), 1u) << c.face;
    EXPECT_EQ(Faces(scene)[0], c.corners) << c.face;
  }
}

TEST(ObjReaderTest, ObjectsAndGroupsNameOrgansAndUsemtlNamesMaterials) {
  // Faces before any o or g go to "default", made at index 0 by the first such face. "leaf one"
  // keeps its inner blank because the name is the rest of the line. "g   " names "default" again,
  // and a bare usemtl resets the material to -1, so the last face is {0, -1}.
  std::istringstream in(std::string("# two leaves and a stem\n") + SQUARE_VERTICES +
                        "f 1 2 3\n"
                        "o leaf one\n"
                        "usemtl 3\n"
                        "f 1 2 3\n"
                        "g stem\n"
                        "usemtl 4\n"
                        "f 2 3 4\n"
                        "g leaf one\n"
                        "f 1 3 4\n"
                        "g   \n"
                        "usemtl\n"
                        "f 1 2 4");  // no line end after the last line
  ObjScene scene;
  std::string error;
  ASSERT_TRUE(ReadObj(in, scene, error)) << error;
  EXPECT_EQ(scene.organ_names, (std::vector<std::string>{"default", "leaf one", "stem"}));
  EXPECT_EQ(scene.material_names, (std::vector<std::string>{"3", "4"}));
  struct Expected {
    std::int32_t organ, material;
  };
  const Expected expected[] = {{0, -1}, {1, 0}, {2, 1}, {1, 1}, {0, -1}};
  ASSERT_EQ(scene.faces.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(scene.faces[i].organ, expected[i].organ) << "face " << i;
    EXPECT_EQ(scene.faces[i].material, expected[i].material) << "face " << i;
  }
}

// A name given again after its faces joins the later faces to the same organ, and is noted
// once, so that lumvera-run can say that two objects of that name became one.
TEST(ObjReaderTest, ANameGivenAgainAfterItsFacesJoinsTheSameOrgan) {
  // The second "o a" is not a repeat, because a has no faces yet. The later "o a" and "g b" each
  // come after faces of their organ and are noted once, so the second "g b" adds nothing. "c" is
  // listed as an organ without faces.
  std::istringstream in(std::string(SQUARE_VERTICES) +
                        "o a\no a\nf 1 2 3\ng b\nf 1 3 4\no a\nf 2 3 4\ng b\ng b\nf 1 2 4\n"
                        "o c\no a\n");
  ObjScene scene;
  std::string error;
  ASSERT_TRUE(ReadObj(in, scene, error)) << error;
  EXPECT_EQ(scene.organ_names, (std::vector<std::string>{"a", "b", "c"}));
  ASSERT_EQ(scene.faces.size(), 4u);
  EXPECT_EQ(scene.faces[2].organ, 0);
  EXPECT_EQ(scene.faces[3].organ, 1);
  EXPECT_EQ(scene.repeated_organ_names, (std::vector<std::string>{"a", "b"}));
}

TEST(ObjReaderTest, KeepsAllCornersOfALargeFaceAndIgnoresOtherStatements) {
  // mtllib, s, vn, vt and l are read and ignored. The face ends in "\r\n", and each vertex's z is
  // spelt in exponent form.
  std::string text = "mtllib leaves.mtl\ns off\nvn 0 1 0\nvt 0 0\n";
  std::string face = "f";
  for (int i = 0; i < 25; ++i) {
    text += "v " + std::to_string(i) + " 0.5 -2e-1\n";
    face += " " + std::to_string(i + 1) + "//1";
  }
  std::istringstream in(text + "l 1 2\n" + face + "\r\n");
  ObjScene scene;
  std::string error;
  ASSERT_TRUE(ReadObj(in, scene, error)) << error;
  ASSERT_EQ(scene.faces.size(), 1u);
  EXPECT_EQ(scene.faces[0].corner_count, 25u);
  EXPECT_EQ(scene.corners.back(), 24u);
  EXPECT_FLOAT_EQ(scene.vertices[24].xyz[0], 24.0f);
  EXPECT_FLOAT_EQ(scene.vertices[24].xyz[1], 0.5f);
  EXPECT_FLOAT_EQ(scene.vertices[24].xyz[2], -0.2f);
}

// Plain decimals take a quick path; the other spellings strtod takes whole (a sign of
// '+', hexadecimal, a value below the smallest double) must still be read as it reads them.
TEST(ObjReaderTest, ReadsEveryCoordinateSpellingThatStrtodTakesWhole) {
  struct Case {
    const char* word;
    float value;
  };
  // Words that the quick path refuses fall back to strtod. "1e-400" and "1e-50" end as 0 in float,
  // and the sign of "-1e-400" must survive, which signbit checks.
  const Case cases[] = {
      {"-0.25", -0.25f}, {".5", 0.5f},       {"5.", 5.0f},      {"1E+1", 10.0f},
      {"+1.5", 1.5f},    {"+.5e1", 5.0f},    {"0x1p-2", 0.25f}, {"-0X1.8P1", -3.0f},
      {"1e-400", 0.0f},  {"-1e-400", -0.0f}, {"1e-50", 0.0f},   {"3.4028235e38", 3.4028235e38f},
  };
  for (const Case& c : cases) {
    std::istringstream in(std::string("v 0 ") + c.word + " 0\n");
    ObjScene scene;
    std::string error;
    ASSERT_TRUE(ReadObj(in, scene, error)) << c.word << ": " << error;
    ASSERT_EQ(scene.vertices.size(), 1u);
    EXPECT_EQ(scene.vertices[0].xyz[1], c.value) << c.word;
    EXPECT_EQ(std::signbit(scene.vertices[0].xyz[1]), std::signbit(c.value)) << c.word;
  }
  // "0x1p200" is finite as a double but not as a float. "1e" and "1," leave text that strtod does
  // not take, so the word is not whole. The error for "1,5" assumes the default "C" locale, where
  // ',' is no decimal point.
  for (const char* word : {"+inf", "-nan", "0x1p200", "1e", "1e+", "+", "-", ".", "1,5", "0x"}) {
    std::istringstream in(std::string("v 0 ") + word + " 0\n");
    ObjScene scene;
    std::string error;
    EXPECT_FALSE(ReadObj(in, scene, error)) << word;
    EXPECT_EQ(error, std::string("line 1: coordinate '") + word + "' is not a finite number");
  }
}

// The input is read in large blocks: lines that straddle them, a line of exactly the
// longest length and a last line without a line end are read like any other.
TEST(ObjReaderTest, ReadsLinesAcrossBlocksOfInputUpToTheLongestLine) {
  std::string text;
  const int count = 60000;
  // Over a megabyte of lines, so many lines straddle the 1 << 18 byte blocks. Every thousandth
  // vertex is followed by a face of the last three vertices: after vertex index 999, "f -1 -2 -3"
  // gives 999, 998, 997.
  for (int i = 0; i < count; ++i) {
    text += "v " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 7), ' ') +
            " 0.5 -1\r\n";
    if (i % 1000 == 999) text += "f -1 -2 -3\n";
  }
  // A line of exactly OBJ_MAX_LINE_LENGTH characters is accepted, because only a longer line is
  // refused. The last line ends in '\r' with no '\n'.
  text += "#" + std::string(OBJ_MAX_LINE_LENGTH - 1, 'x') + "\n";
  text += "f 1 2 3\r";
  std::istringstream in(text);
  ObjScene scene;
  std::string error;
  ASSERT_TRUE(ReadObj(in, scene, error)) << error;
  ASSERT_EQ(scene.vertices.size(), static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(scene.vertices[static_cast<std::size_t>(i)].xyz[0], static_cast<float>(i));
  }
  // One face per thousand vertices (60) plus the final "f 1 2 3", which is 61.
  ASSERT_EQ(scene.faces.size(), static_cast<std::size_t>(count / 1000 + 1));
  EXPECT_EQ(Faces(scene)[count / 1000 - 1],
            (std::vector<std::uint32_t>{count - 1, count - 2, count - 3}));
  EXPECT_EQ(Faces(scene).back(), (std::vector<std::uint32_t>{0, 1, 2}));
}

TEST(ObjReaderTest, RefusesALineThatCannotBeReadAndNamesIt) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string v = SQUARE_VERTICES;
  const Case cases[] = {
      {v + "f 1 2 5\n", "line 5: vertex index 5 is out of range (4 vertices so far)"},
      {v + "f 0 1 2\n", "line 5: vertex index 0 is out of range (4 vertices so far)"},
      {v + "f -5 1 2\n", "line 5: vertex index -5 is out of range (4 vertices so far)"},
      {v + "f 1 2 99999999999999999999\n",
       "line 5: corner '99999999999999999999' has no usable vertex index"},
      {v + "f 1 2\n", "line 5: a face needs at least three corners"},
      {v + "f 1 2 x\n", "line 5: corner 'x' has no usable vertex index"},
      {v + "f 1 2 3/a\n", "line 5: corner '3/a' is not of the form i, i/j, i/j/k or i//k"},
      {v + "f 1 2 3/1/1/1\n", "line 5: corner '3/1/1/1' is not of the form i, i/j, i/j/k or i//k"},
      {"v 1 2\n", "line 1: a vertex needs three coordinates"},
      {"\nv 1 nan 2\n", "line 2: coordinate 'nan' is not a finite number"},
      {"v 1 2 inf\n", "line 1: coordinate 'inf' is not a finite number"},
      {"v 1 2 1e39\n", "line 1: coordinate '1e39' is not a finite number"},
      {"v 1 2 3x\n", "line 1: coordinate '3x' is not a finite number"},
      {std::string("v 1 2 3\n\x01\x02\x7f", 11),
       "line 2: the line holds control characters (is this a text file?)"},
      {std::string("v 1 2\0 3\n", 9),
       "line 1: the line holds control characters (is this a text file?)"},
      {"v 0 0 0\n" + std::string(OBJ_MAX_LINE_LENGTH + 1, ' ') + "\n",
       "line 2: the line is longer than 1048576 characters"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    ObjScene scene;
    std::string error;
    EXPECT_FALSE(ReadObj(in, scene, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(ObjReaderTest, FileWrapperNamesTheFile) {
  ObjScene scene;
  std::string error;
  // Relies on the host: "/nonexistent" missing, "/tmp" a directory, and strerror's message in
  // English. The directory check runs before any open.
  EXPECT_FALSE(ReadObjFile("/nonexistent/canopy.obj", scene, error));
  EXPECT_EQ(error, "/nonexistent/canopy.obj: cannot open the file (No such file or directory)");
  EXPECT_FALSE(ReadObjFile("/tmp", scene, error));
  EXPECT_EQ(error, "/tmp: is a directory, not an OBJ file");
}

TEST(ObjReaderTest, EmptyInputGivesAnEmptyScene) {
  std::istringstream in("# nothing here\n\n");
  ObjScene scene;
  // ReadObj replaces the whole scene, so this preset face must vanish. No organ is made because
  // "default" appears only with a face.
  scene.faces.push_back({});
  std::string error;
  ASSERT_TRUE(ReadObj(in, scene, error));
  EXPECT_TRUE(scene.faces.empty());
  EXPECT_TRUE(scene.organ_names.empty());
}

}  // namespace

}  // namespace lumvera
