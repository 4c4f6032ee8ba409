// Test helper: the light model reader's calls on the test program's own
// scene (light/test_scene.h).
#pragma once

#include <cstdio>

#include "light/test_scene.h"
#include "specification/directive_table.h"
#include "specification/light_sources.h"
#include "specification/material.h"
#include "specification/specification_stream.h"

namespace lumvera {

// Each wrapper forwards to the function that takes a scene, passing the shared test_light, so
// tests written against the one scene keep their short calls.
inline void SetDefaultSettings() { SetDefaultSettings(test_light); }
inline void ReadSpecificationStream(std::FILE* file, bool open_named_files) {
  // The status goes to ExpectOk instead of being returned to the caller.
  ExpectOk(ReadSpecificationStream(test_light, file, open_named_files));
}
inline void CheckSpecificationStream(std::FILE* file, SpecificationCheck& check) {
  CheckSpecificationStream(test_light, file, check);
}
inline void* SettingAddress(const SettingField& field) { return SettingAddress(field, test_light); }
inline void AssignMaterials(Primitive& prim, int top_mat, int bot_mat) {
  AssignMaterials(test_light.settings, prim, top_mat, bot_mat);
}
// The scene's own messages sink is passed, so warnings from light source preparation reach the
// same place as those from reading.
inline void PrepareLightSources() { PrepareLightSources(test_light.settings, test_light.messages); }

}  // namespace lumvera
