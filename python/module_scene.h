// lumvera.Scene: a library scene and the log its messages go to. Every call
// on it issues what the scene said during the call as warnings once it
// returns, then raises its failure.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>

#include "lumvera/lumvera.h"
#include "python/messages.h"

namespace lumvera {

struct ModuleScene {
  std::shared_ptr<MessageLog> log;
  std::unique_ptr<Scene> scene;
};

// Scene(spec) and read_obj(path, spec).
std::unique_ptr<ModuleScene> NewModuleScene(pybind11::handle spec);
std::unique_ptr<ModuleScene> ModuleSceneOfObj(pybind11::handle path, pybind11::handle spec);

// scene.add_organ(name, vertices, faces, top, bottom): the organ's index.
int AddModuleOrgan(ModuleScene& scene, pybind11::handle name, pybind11::handle vertices,
                   pybind11::handle faces, pybind11::handle top, pybind11::handle bottom);

// scene.add_organs(vertices, faces, organ_of_face, names, top, bottom): the
// organs' indices, in one call to the library.
pybind11::array_t<std::int64_t> AddModuleOrgans(ModuleScene& scene, pybind11::handle vertices,
                                                pybind11::handle faces,
                                                pybind11::handle organ_of_face,
                                                pybind11::handle names, pybind11::handle top,
                                                pybind11::handle bottom);

// scene.update_organ(name_or_index, vertices), scene.update_organs(vertices)
// and scene.remove_organ(name_or_index).
void UpdateModuleOrgan(ModuleScene& scene, pybind11::handle organ, pybind11::handle vertices);
void UpdateModuleOrgans(ModuleScene& scene, pybind11::handle vertices);
void RemoveModuleOrgan(ModuleScene& scene, pybind11::handle organ);

// scene.set_light(light_sources, sky) and scene.reset_light().
void SetModuleLight(ModuleScene& scene, pybind11::handle light_sources, pybind11::handle sky);
void ResetModuleLight(ModuleScene& scene);

// scene.light(seed, threads): the step runs on a thread of its own without
// the GIL while the calling thread hears Ctrl-C (KeyboardInterrupt).
LightResult LightModuleScene(ModuleScene& scene, pybind11::handle seed, pybind11::handle threads);

}  // namespace lumvera
