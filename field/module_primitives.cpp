// The builders of the primitives that a master's modules stand for.
#include "field/module_primitives.h"

#include <cstdio>
#include <cstring>

#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "geometry/vector.h"
#include "light/light_scene.h"
#include "model/message.h"

namespace lumvera {

namespace {

// Zero-based material number from a module parameter: value - 1, truncated
// toward zero (0.5 gives 0, not -1). A value no int can hold names no
// material, like -1.
int MaterialNumber(const CommModule& module, int k) {
  // Examples: 1 gives 0, 256 gives 255, 0 gives -1, -1 gives -2, and 1.9 gives 0 (0.9 truncated).
  // The range test is written negated, so a NaN also fails it and gives -1.
  const float number = module.parameters[k].value - 1.0f;
  if (!(number > -2147483648.0f && number < 2147483648.0f)) return -1;
  return static_cast<int>(number);
}

}  // namespace

// Each row is four floats, and starting from the identity leaves the last column 0, 0, 0, 1. The
// side is computed as heading x up, so turtle.left is never read.
void TurtleMatrix(const TurtleState& turtle, Matrix4 out) {
  IdentityMatrix(out);
  float side[3];
  CrossProduct(turtle.heading, turtle.up, side);
  for (int c = 0; c < 3; c++) {
    out[c] = turtle.up[c];
    out[4 + c] = turtle.heading[c];
    out[8 + c] = side[c];
    out[12 + c] = turtle.position[c];
  }
}

Status AddModulePrimitive(LightScene& scene, const TurtleState& turtle, const CommModule& module,
                          Primitive** prim, int* top, int* bottom) {
  const FieldSettings& settings = scene.settings;
  *prim = nullptr;
  // The symbol must be exactly "T" or "P"; "TT" matches neither.
  const bool triangle = std::strcmp(module.symbol, "T") == 0;
  const bool polygon = std::strcmp(module.symbol, "P") == 0;
  // A refusal returns an ok status with *prim null, leaving top and bottom unwritten.
  if (!triangle && !polygon) return {};
  if (module.parameter_count < 2) return {};
  const float w = module.parameters[0].value;
  const float h = module.parameters[1].value;
  Matrix4 invmatrix;
  TurtleMatrix(turtle, invmatrix);
  // A triangle shows its matrix even when its size then refuses it.
  if (triangle && settings.verbose == 2)
    Tell(scene.messages, MessageLevel::TRACE, "%s",
         MatrixText("Primitive's invmatrix", invmatrix).c_str());
  // Only a width or height of exactly zero refuses the module; negative sizes pass.
  if (w == 0.0f || h == 0.0f) return {};
  if (polygon && settings.verbose == 2)
    Tell(scene.messages, MessageLevel::TRACE, "%s",
         MatrixText("Primitive's invmatrix", invmatrix).c_str());

  float pars[MAX_PRIMITIVE_FLOATS];
  Status status;
  if (triangle) {
    if (settings.verbose)
      Tell(scene.messages, MessageLevel::PROGRESS, "Field - adding triangle (%g, %g)\n", w, h);
    // Local points are in (up, heading, side) coordinates: position - w side, position + w side,
    // and position + h heading. With position (1, 2, 3), side +y, w 1 and h 2 this gives (1, 1,
    // 3), (1, 3, 3) and (1, 2, 5).
    const float frame[9] = {0, 0, -w, 0, 0, w, 0, h, 0};
    for (int k = 0; k < 3; k++) TransformPoint(frame + 3 * k, invmatrix, pars + 3 * k);
    status = AddPrimitive(settings, scene.messages, PRIM_TRIANGLE, 9, scene.field_primitives, pars);
  } else {
    if (settings.verbose)
      Tell(scene.messages, MessageLevel::PROGRESS, "Field - adding polygon (%g, %g)\n", w, h);
    // The rhombus runs through position, then position + h/2 heading + w side, then position + h
    // heading, then position + h/2 heading - w side, so w is half its width and h its full length.
    const float frame[12] = {0, 0, 0, 0, h / 2, w, 0, h, 0, 0, h / 2, -w};
    for (int k = 0; k < 4; k++) TransformPoint(frame + 3 * k, invmatrix, pars + 3 * k);
    status = AddPrimitive(settings, scene.messages, PRIM_POLYGON, 12, scene.field_primitives, pars);
  }
  if (!status.ok()) return status;
  *prim = LastPrimitive(scene.field_primitives);

  *top = -1;
  *bottom = -1;
  // Material numbers are taken only after the primitive is stored, and only from parameters the
  // module has.
  if (module.parameter_count >= 3) *top = MaterialNumber(module, 2);
  if (module.parameter_count >= 4) *bottom = MaterialNumber(module, 3);
  AddToGrid(settings, scene.messages, scene.grid, *prim);
  return {};
}

Status AddTriangleByVertices(LightScene& scene, const float vertices[9],
                             const CommModule& following, int k, Primitive** prim, int* top,
                             int* bottom) {
  const FieldSettings& settings = scene.settings;
  *prim = nullptr;
  if (settings.verbose)
    Tell(scene.messages, MessageLevel::PROGRESS, "Field - adding triangle specified by vertices\n");
  Status status =
      AddPrimitive(settings, scene.messages, PRIM_TRIANGLE, 9, scene.field_primitives, vertices);
  if (!status.ok()) return status;
  *prim = LastPrimitive(scene.field_primitives);
  *top = -1;
  *bottom = -1;
  // A negative k, or one at or past the module's parameter count or the array bound, leaves both
  // numbers at -1.
  if (k >= 0 && k < following.parameter_count && k < MAX_MODULE_PARAMETERS) {
    *top = MaterialNumber(following, k);
    // bottom also needs parameter k + 1: with k 1 and parameters {9, 3}, top is 2 and bottom stays
    // -1.
    if (following.parameter_count >= k + 2 && k + 1 < MAX_MODULE_PARAMETERS)
      *bottom = MaterialNumber(following, k + 1);
  }
  AddToGrid(settings, scene.messages, scene.grid, *prim);
  return {};
}

}  // namespace lumvera
