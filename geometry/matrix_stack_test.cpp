// Tests of the matrix stack: order of transformations, rotations, lazy
// initialisation and the limits of push and pop.
#include "geometry/matrix_stack.h"

#include <gtest/gtest.h>

#include <cmath>

#include "light/test_light_scene.h"

namespace lumvera {

namespace {

// A stack of the test's own; what it says is kept in `log`.
class MatrixStackTest : public testing::Test {
 protected:
  // Warnings go to the test's own log, so each test can compare the exact text and level.
  void SetUp() override { stack.messages = LogTo(log); }

  void Current(Matrix4 out) { GetMatrix(stack, out); }

  // Apply goes through GetMatrix, which initialises a never-used stack before the point is
  // transformed.
  void Apply(const float p[3], float out[3]) {
    Matrix4 m;
    Current(m);
    TransformPoint(p, m, out);
  }

  MessageLog log;
  MatrixStack stack;
};

void ExpectPoint(const float expected[3], const float actual[3], float tolerance) {
  for (int k = 0; k < 3; k++) EXPECT_NEAR(expected[k], actual[k], tolerance) << "coordinate " << k;
}

// The rotation, given last, acts first: (1,0,0) turns to (0,1,0) and is then translated to
// (1,1,0). Translating first would give (0,2,0) instead.
TEST_F(MatrixStackTest, TranslateThenRotateRotatesPointsFirst) {
  ResetMatrixStack(stack);
  const float t[3] = {1, 0, 0};
  Translate(stack, t);
  const float r[4] = {90, 0, 0, 1};
  Rotate(stack, r);
  const float p[3] = {1, 0, 0};
  float out[3];
  Apply(p, out);
  const float expected[3] = {1, 1, 0};
  ExpectPoint(expected, out, 1e-6f);

  ResetMatrixStack(stack);
  const float t2[3] = {1, 2, 3};
  Translate(stack, t2);
  const float origin[3] = {0, 0, 0};
  Apply(origin, out);
  // Tolerance is zero because a pure translation adds exact values to the origin.
  ExpectPoint(t2, out, 0.0f);
}

TEST_F(MatrixStackTest, ScaleAndMultMatrixCompose) {
  ResetMatrixStack(stack);
  const float s[3] = {2, 3, 4};
  Scale(stack, s);
  Matrix4 translate;
  IdentityMatrix(translate);
  translate[12] = 1;
  // (1,1,1) is translated to (2,1,1) first and then scaled by (2,3,4), which gives (4,3,4).
  MultMatrix(stack, translate);  // given last, acts first
  const float p[3] = {1, 1, 1};
  float out[3];
  Apply(p, out);
  const float expected[3] = {4, 3, 4};
  ExpectPoint(expected, out, 0.0f);
}

// Right-handed rotation of v about the unit axis, in double precision.
void Rodrigues(const double axis[3], double degrees, const float v[3], float out[3]) {
  // The formula is v cos + (axis x v) sin + axis (axis . v)(1 - cos). It is computed independently
  // of the stack's frame construction.
  const double a = degrees * 3.141592653589793 / 180.0;
  const double c = std::cos(a);
  const double s = std::sin(a);
  const double dot = axis[0] * v[0] + axis[1] * v[1] + axis[2] * v[2];
  const double cross[3] = {axis[1] * v[2] - axis[2] * v[1], axis[2] * v[0] - axis[0] * v[2],
                           axis[0] * v[1] - axis[1] * v[0]};
  for (int k = 0; k < 3; k++)
    out[k] = static_cast<float>(v[k] * c + cross[k] * s + axis[k] * dot * (1 - c));
}

TEST_F(MatrixStackTest, RotateIsRightHandedAboutAnyAxis) {
  struct Case {
    float r[4];
  };
  // Three of the axes have equal components and so take the other reference branch in Rotate. The
  // non-unit axes check normalisation, and 0 and 360 degrees check the identity.
  const Case cases[] = {
      {{90, 0, 0, 1}},   {{90, 1, 1, 1}},      {{-30, 1, 0, 0}}, {{45, 0, 2, 0}},
      {{120, 1, 1, 1}},  {{200, -1, 2, 0.5f}}, {{15, 2, 2, 2}},  {{73, -3, -3, -3}},
      {{0, 0.3f, 0, 1}}, {{360, 1, 2, 3}},
  };
  const float points[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, -2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "angle " << c.r[0] << " axis " << c.r[1] << " " << c.r[2] << " " << c.r[3]);
    const double length =
        std::sqrt(double(c.r[1]) * c.r[1] + double(c.r[2]) * c.r[2] + double(c.r[3]) * c.r[3]);
    // The expected axis is normalised in double from the same floats that are passed to Rotate.
    const double axis[3] = {c.r[1] / length, c.r[2] / length, c.r[3] / length};
    ResetMatrixStack(stack);
    Rotate(stack, c.r);
    // No regular axis may produce the singular-frame warning.
    EXPECT_EQ(LogText(log), "");
    for (const auto& p : points) {
      float out[3];
      float expected[3];
      Apply(p, out);
      Rodrigues(axis, c.r[0], p, expected);
      ExpectPoint(expected, out, 2e-6f);
    }
  }
}

TEST_F(MatrixStackTest, RotateAboutZeroAxisCollapsesToTheOrigin) {
  ResetMatrixStack(stack);
  const float t[3] = {1, 2, 3};
  Translate(stack, t);
  const float r[4] = {90, 0, 0, 0};
  Rotate(stack, r);
  // The first three columns of the rotation are zero, so translated points of any value land
  // exactly on (1,2,3).
  EXPECT_TRUE(AllAt(log, MessageLevel::WARNING));
  EXPECT_EQ(LogText(log), "Cannot get an inverse matrix for a singular matrix.\n");
  const float points[][3] = {{0, 0, 0}, {5, -1, 2}, {100, 100, 100}};
  for (const auto& p : points) {
    float out[3];
    Apply(p, out);
    ExpectPoint(t, out, 0.0f);
  }
}

TEST_F(MatrixStackTest, PushLimit) {
  ResetMatrixStack(stack);
  // A reset leaves top at 0, so these 49 pushes reach top 49, the last slot.
  for (int i = 0; i < MATRIX_STACK_DEPTH - 1; i++) ASSERT_EQ(PushMatrix(stack), 1) << "push " << i;
  EXPECT_EQ(LogText(log), "");
  EXPECT_EQ(PushMatrix(stack), 0);
  EXPECT_TRUE(AllAt(log, MessageLevel::WARNING));
  EXPECT_EQ(LogText(log), "Error: matrix stack full. PushMatrix ignored.\n");
  EXPECT_EQ(stack.top, MATRIX_STACK_DEPTH - 1);
}

TEST_F(MatrixStackTest, PopRestoresAndRefusesTheLastMatrix) {
  ResetMatrixStack(stack);
  ASSERT_EQ(PushMatrix(stack), 1);
  const float t[3] = {1, 0, 0};
  Translate(stack, t);
  // The translation changed only the pushed copy, so the pop must bring back the exact identity.
  ASSERT_EQ(PopMatrix(stack), 1);
  Matrix4 m;
  Current(m);
  Matrix4 identity;
  IdentityMatrix(identity);
  for (int i = 0; i < 16; i++) EXPECT_EQ(m[i], identity[i]);

  // top is now 0 again, and the last matrix is refused with a warning.
  EXPECT_EQ(PopMatrix(stack), 0);
  EXPECT_TRUE(AllAt(log, MessageLevel::WARNING));
  EXPECT_EQ(LogText(log), "Error: the last matrix cannot be popped.\n");
  EXPECT_EQ(stack.top, 0);
}

TEST_F(MatrixStackTest, FirstUseInitialisesTheStack) {
  // A never-used stack: pop initialises it silently and refuses.
  stack.top = -1;
  EXPECT_EQ(PopMatrix(stack), 0);
  EXPECT_EQ(LogText(log), "");
  EXPECT_EQ(stack.top, 0);
  Matrix4 identity;
  IdentityMatrix(identity);
  Matrix4 m;
  Current(m);
  for (int i = 0; i < 16; i++) EXPECT_EQ(m[i], identity[i]);

  // Any other first use starts from the identity too.
  stack.top = -1;
  const float t[3] = {0, 0, 5};
  // Translate on an uninitialised stack composes with a fresh identity. That gives element 14 = 5
  // with the diagonal intact.
  Translate(stack, t);
  EXPECT_EQ(stack.top, 0);
  Current(m);
  EXPECT_EQ(m[14], 5.0f);
  EXPECT_EQ(m[0], 1.0f);

  stack.top = -1;
  // Even a null out initialises the stack.
  GetMatrix(stack, nullptr);
  EXPECT_EQ(stack.top, 0);
}

}  // namespace

}  // namespace lumvera
