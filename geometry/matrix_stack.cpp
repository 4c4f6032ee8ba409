// The matrix stack and the transformations built on it.
#include "geometry/matrix_stack.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "geometry/vector.h"
#include "model/angles.h"
#include "model/message.h"

namespace lumvera {

namespace {

// Valid only once top >= 0, which is why the public calls run EnsureStack before using it.
float* Current(MatrixStack& stack) { return stack.matrices[stack.top]; }

// The first use of the stack puts one identity matrix on it.
void EnsureStack(MatrixStack& stack) {
  if (stack.top == -1) ResetMatrixStack(stack);
}

}  // namespace

// Slots above 0 keep whatever they held, but they are unreachable until pushed over again.
void ResetMatrixStack(MatrixStack& stack) {
  stack.top = 0;
  IdentityMatrix(stack.matrices[0]);
}

int PushMatrix(MatrixStack& stack) {
  EnsureStack(stack);
  // With 50 slots, 49 pushes after a reset fill the stack, and the 50th is refused with top left
  // at 49.
  if (stack.top >= MATRIX_STACK_DEPTH - 1) {
    Tell(stack.messages, MessageLevel::WARNING, "Error: matrix stack full. PushMatrix ignored.\n");
    return 0;
  }
  // The copy goes into the next slot before top moves, so the new current matrix starts equal to
  // the saved one.
  std::memcpy(stack.matrices[stack.top + 1], Current(stack), sizeof(Matrix4));
  stack.top++;
  return 1;
}

int PopMatrix(MatrixStack& stack) {
  // A never-used stack is initialised without any message, and the pop is still refused.
  if (stack.top == -1) {
    ResetMatrixStack(stack);
    return 0;
  }
  if (stack.top == 0) {
    Tell(stack.messages, MessageLevel::WARNING, "Error: the last matrix cannot be popped.\n");
    return 0;
  }
  stack.top--;
  return 1;
}

void GetMatrix(MatrixStack& stack, float* out) {
  // This runs even when out is null, so the call alone initialises the stack.
  EnsureStack(stack);
  if (out != nullptr) std::memcpy(out, Current(stack), sizeof(Matrix4));
}

void MultMatrix(MatrixStack& stack, const Matrix4 m) {
  EnsureStack(stack);
  Matrix4 previous;
  // The copy is needed because MultiplyMatrices must not write into one of its inputs. The result
  // is m x previous, so m acts on points before everything applied earlier. Example: Translate
  // (1,0,0) then Rotate 90 about z sends (1,0,0) to (0,1,0) and then to (1,1,0).
  std::memcpy(previous, Current(stack), sizeof previous);
  MultiplyMatrices(m, previous, Current(stack));
}

void Translate(MatrixStack& stack, const float t[3]) {
  Matrix4 m;
  IdentityMatrix(m);
  m[12] = t[0];
  m[13] = t[1];
  m[14] = t[2];
  MultMatrix(stack, m);
}

void Scale(MatrixStack& stack, const float s[3]) {
  Matrix4 m = {};
  m[0] = s[0];
  m[5] = s[1];
  m[10] = s[2];
  m[15] = 1.0f;
  MultMatrix(stack, m);
}

void Rotate(MatrixStack& stack, const float r[4]) {
  // A frame whose first axis is the rotation axis; the rotation about that
  // first axis is carried into world coordinates by the frame and its inverse.
  float reference[3] = {1.0f, 1.0f, 1.0f};
  // An axis with three equal components is parallel to (1,1,1), and crossing it with that vector
  // would give a zero second axis. (1,0,0) is used as the reference instead.
  if (r[1] == r[2] && r[2] == r[3]) {
    reference[1] = 0.0f;
    reference[2] = 0.0f;
  }
  float axis1[3] = {r[1], r[2], r[3]};
  Normalize(axis1);
  float axis2[3];
  CrossProduct(reference, axis1, axis2);
  Normalize(axis2);
  float axis3[3];
  CrossProduct(axis1, axis2, axis3);

  // The rows are the orthonormal frame, and a row vector (x,y,z,1) x mat lands on x*axis1 +
  // y*axis2 + z*axis3. invmat x rot x mat therefore moves into the frame, turns about its first
  // axis, and moves back.
  Matrix4 mat = {axis1[0], axis1[1], axis1[2], 0.0f, axis2[0], axis2[1], axis2[2], 0.0f,
                 axis3[0], axis3[1], axis3[2], 0.0f, 0.0f,     0.0f,     0.0f,     1.0f};
  Matrix4 invmat;
  // A zero axis normalises to zero, so every row except the last is zero. After the warning the
  // rotation is still applied, and its first three columns come out zero, collapsing points onto
  // the current translation.
  if (!InvertMatrix(mat, invmat))
    Tell(stack.messages, MessageLevel::WARNING,
         "Cannot get an inverse matrix for a singular matrix.\n");

  const double angle = r[0] * PI / 180.0;
  const float cosine = static_cast<float>(std::cos(angle));
  const float sine = static_cast<float>(std::sin(angle));
  Matrix4 rot;
  IdentityMatrix(rot);
  // With row vectors, (x,y,z) x rot = (x, y c - z s, y s + z c), which is a right-handed turn
  // about the first axis.
  rot[5] = cosine;
  rot[6] = sine;
  rot[9] = -sine;
  rot[10] = cosine;

  Matrix4 auxmat;
  MultiplyMatrices(invmat, rot, auxmat);
  Matrix4 rotation;
  MultiplyMatrices(auxmat, mat, rotation);
  MultMatrix(stack, rotation);
}

}  // namespace lumvera
