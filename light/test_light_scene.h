// Test helper: the small light scenes that tests and benchmarks build for
// themselves without a specification file (settings at their defaults, an
// empty grid, black leaves), and a sink that keeps what a scene says, level
// and text, for a test to compare.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "light/light_scene.h"
#include "lumvera/message.h"
#include "model/settings.h"

namespace lumvera {

// One message as the scene told it.
struct HeardMessage {
  MessageLevel level;
  std::string text;
};
using MessageLog = std::vector<HeardMessage>;

// A sink that adds every message to the log; the log must outlive the sink.
inline MessageSink LogTo(MessageLog& log) {
  return [&log](MessageLevel level, const std::string& text) { log.push_back({level, text}); };
}

// The texts of the log one after another, as a program would print them.
inline std::string LogText(const MessageLog& log) {
  std::string text;
  for (const HeardMessage& message : log) text += message.text;
  return text;
}

// The same, of the messages of one level only.
inline std::string LogText(const MessageLog& log, MessageLevel level) {
  std::string text;
  for (const HeardMessage& message : log)
    if (message.level == level) text += message.text;
  return text;
}

// Whether every message of the log has the given level; true of an empty log.
inline bool AllAt(const MessageLog& log, MessageLevel level) {
  for (const HeardMessage& message : log)
    if (message.level != level) return false;
  return true;
}

// The log's text, the log emptied for what is said next.
inline std::string TakeLogText(MessageLog& log) {
  std::string text = LogText(log);
  log.clear();
  return text;
}

// Settings for a scene built without a specification file: one spectrum
// sample, three interactions a ray, both leaf sides black; the step's hits
// counted from 0 and the scene seeded with 1.
inline void UseTestSettings(LightScene& scene) {
  FieldSettings& s = scene.settings;
  s = FieldSettings{};
  s.remove_objects = true;
  s.maximum_depth = 3;
  s.ray_density = 500.0f;
  s.roulette_kill_probability = 0.7f;
  s.reflectance_model = REFLECTANCE_PARCINOPY;
  s.spectrum_samples = 1;
  for (SourceSpectrumSample& sample : s.source_spectrum) sample = {660.0f, 1.0f};
  s.material_count = 2;  // both leaf sides black
  s.material_parameter = -1;
  s.number_of_runs = 1;
  s.version = 1.0f;
  scene.hits = 0;
  SeedScene(scene, 1);
}

// An empty grid of nx x ny x nz cells over the box from `low` of size `size`,
// open for a step, and empty primitive lists.
inline void UseGrid(LightScene& scene, int nx, int ny, int nz, const float low[3],
                    const float size[3]) {
  Grid& grid = scene.grid;
  grid.grid_size[0] = nx;
  grid.grid_size[1] = ny;
  grid.grid_size[2] = nz;
  for (int i = 0; i < 3; ++i) {
    grid.position[i] = low[i];
    grid.domain_size[i] = size[i];
  }
  PrepareGrid(grid);
  OpenGrid(grid);
  ResetPrimitiveList(scene.file_primitives);
  ResetPrimitiveList(scene.field_primitives);
}

// Adds a primitive of n floats to the scene's field primitives, made with its
// settings; the primitive, or null when it could not be stored.
inline Primitive* AddFieldPrimitive(LightScene& scene, std::uint8_t type, int n,
                                    const float* values) {
  if (!AddPrimitive(scene.settings, scene.messages, type, n, scene.field_primitives, values).ok())
    return nullptr;
  return LastPrimitive(scene.field_primitives);
}

// Enters a primitive into the scene's grid.
inline void EnterIntoGrid(LightScene& scene, Primitive* prim) {
  AddToGrid(scene.settings, scene.messages, scene.grid, prim);
}

// A horizontal rectangle at height y from (x0, z0) to (x1, z1), normal up,
// with the given material on both sides; entered into the grid.
inline Primitive* AddHorizontalLeaf(LightScene& scene, float x0, float z0, float x1, float z1,
                                    float y, int material = 0) {
  const float v[12] = {x0, y, z0, x0, y, z1, x1, y, z1, x1, y, z0};
  Primitive* prim = AddFieldPrimitive(scene, PRIM_POLYGON, 12, v);
  prim->materials[0] = &scene.settings.material_table[material];
  prim->materials[1] = &scene.settings.material_table[material];
  EnterIntoGrid(scene, prim);
  return prim;
}

}  // namespace lumvera
