// lumvera.Scene's calls: arguments read and checked, the library's scene
// called, its messages issued and its failures raised.
#include "python/module_scene.h"

#include <pybind11/numpy.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "model/settings.h"
#include "platform/preprocess.h"
#include "python/arguments.h"
#include "python/errors.h"
#include "tools/scene_input/library_scene.h"
#include "tools/scene_input/obj_organs.h"
#include "tools/scene_input/obj_reader.h"

namespace py = pybind11;

namespace lumvera {

namespace {

// Obstacle files through the C preprocessor, as the field reads them. What
// the preprocessor says joins the scene's messages: the module writes
// nothing to the process's streams.
SceneOptions ModuleSceneOptions(const std::shared_ptr<MessageLog>& log) {
  SceneOptions options;
  options.messages = CollectInto(log);
  options.preprocess = [log](const std::string& path, std::string& text) {
    std::string said;
    Status status = PreprocessFile(path, text, &said);
    while (!said.empty() && said.back() == '\n') said.pop_back();
    if (said.empty()) return status;
    if (status.ok()) {
      Collect(*log, MessageLevel::WARNING, said + "\n");
    } else {
      status.message += "\n" + said;
    }
    return status;
  };
  return options;
}

std::unique_ptr<ModuleScene> EmptyModuleScene() {
  auto scene = std::make_unique<ModuleScene>();
  scene->log = std::make_shared<MessageLog>();
  return scene;
}

// Vertices as n x 3 float32, read in place when they are already so.
using Vertices = py::array_t<float, py::array::c_style | py::array::forcecast>;

Vertices VertexArray(py::handle value) {
  const py::array given = NumberArray(value, "vertices", "an (n, 3) array");
  if (given.ndim() != 2 || given.shape(1) != 3)
    RaiseValueError("vertices must be an (n, 3) array of x, y, z");
  Vertices vertices = Vertices::ensure(given);
  if (!vertices) throw py::error_already_set();
  return vertices;
}

// Face indices as int32, checked before narrowing so that no index wraps.
std::vector<std::int32_t> FaceIndices(py::handle value, std::size_t* rows, int* columns) {
  const py::array faces = NumberArray(value, "faces", "an (m, 3) or (m, 4) array");
  if (faces.ndim() != 2 || (faces.shape(1) != 3 && faces.shape(1) != 4))
    RaiseValueError("faces must be an (m, 3) array of triangles or an (m, 4) array of quads");
  *rows = static_cast<std::size_t>(faces.shape(0));
  *columns = static_cast<int>(faces.shape(1));
  if (faces.dtype().kind() != 'i' && faces.dtype().kind() != 'u')
    RaiseValueError("faces must hold whole numbers, not " +
                    py::str(faces.dtype()).cast<std::string>());
  const auto wide =
      py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(faces);
  if (!wide) throw py::error_already_set();
  std::vector<std::int32_t> indices(static_cast<std::size_t>(wide.size()));
  const std::int64_t* data = wide.data();
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::int64_t index = data[i];
    indices[i] = index < INT32_MIN   ? INT32_MIN
                 : index > INT32_MAX ? -1
                                     : static_cast<std::int32_t>(index);
  }
  return indices;
}

// Light sources as (x, y, z, intensity) towards each light: a list, a tuple
// or an (k, 4) array.
std::vector<ParallelLight> LightSources(py::handle value) {
  std::vector<ParallelLight> sources;
  if (value.is_none()) return sources;
  const std::string wanted = " must be (x, y, z, intensity)";
  PyObject* items = IsText(value) ? nullptr : PyObject_GetIter(value.ptr());
  if (items == nullptr) {
    PyErr_Clear();
    RaiseTypeError("light_sources must be a list of (x, y, z, intensity), not " + TypeName(value));
  }
  const py::iterator iterator = py::reinterpret_steal<py::iterator>(items);
  for (const py::handle item : iterator) {
    const std::string name = "light_sources[" + std::to_string(sources.size()) + "]";
    if (IsText(item) || !PySequence_Check(item.ptr()))
      RaiseTypeError(name + wanted + ", not " + TypeName(item));
    const py::sequence numbers = py::reinterpret_borrow<py::sequence>(item);
    if (numbers.size() != 4)
      RaiseValueError(name + wanted + ": 4 numbers, not " + std::to_string(numbers.size()));
    ParallelLight source;
    for (int k = 0; k < 3; ++k) source.towards[k] = NumberArgument(numbers[k], name);
    source.intensity = NumberArgument(numbers[3], name);
    sources.push_back(source);
  }
  return sources;
}

// A sky given as the library takes it: a str holding a line end is the text
// of a sky file, any other str or an os.PathLike its path.
void ReadSky(py::handle sky, SceneLight& light) {
  if (sky.is_none()) return;
  if (PyUnicode_Check(sky.ptr())) {
    const std::string text = TextArgument(sky, "sky");
    if (text.find('\n') != std::string::npos) {
      light.sky = text;
      light.sky_name = "given to set_light";
      return;
    }
  }
  light.sky = PathArgument(sky, "sky");
  if (light.sky.empty())
    RaiseValueError("sky is empty: give the text or the path of a sky file, or None for no sky");
  if (light.sky.find('\n') != std::string::npos)
    RaiseValueError("sky is a path that holds a line end, which would be taken for a sky's text");
}

// The step's own thread runs while this one, holding the GIL only to look,
// hears Ctrl-C and asks the step to stop; the signal's exception is kept
// for when the step has returned.
Status RunStep(Scene& scene, LightOptions options, LightResult& result,
               std::optional<py::error_already_set>& interrupt) {
  std::atomic<bool> stop{false};
  options.stop = &stop;
  Status status;
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  py::gil_scoped_release release;
  std::thread step([&] {
    status = scene.Light(options, result);
    std::lock_guard<std::mutex> hold(lock);
    done = true;
    finished.notify_all();
  });
  std::unique_lock<std::mutex> hold(lock);
  while (!done) {
    if (finished.wait_for(hold, std::chrono::milliseconds(100), [&] { return done; })) break;
    hold.unlock();
    {
      py::gil_scoped_acquire acquire;
      if (!interrupt && PyErr_CheckSignals() != 0) {
        interrupt.emplace();
        stop = true;
      }
    }
    hold.lock();
  }
  hold.unlock();
  step.join();
  return status;
}

}  // namespace

std::unique_ptr<ModuleScene> NewModuleScene(py::handle spec) {
  const Specification& model = SpecificationArgument(spec, "spec");
  std::unique_ptr<ModuleScene> scene = EmptyModuleScene();
  scene->scene = std::make_unique<Scene>(model, ModuleSceneOptions(scene->log));
  IssueMessages(*scene->log);
  return scene;
}

// A file that cannot be opened is not there for the reader; one that opens
// and does not read as OBJ is bad input.
std::unique_ptr<ModuleScene> ModuleSceneOfObj(py::handle path, py::handle spec) {
  const std::string name = PathArgument(path, "path");
  const Specification& model = SpecificationArgument(spec, "spec");
  ObjScene obj;
  std::string error;
  if (!ReadObjFile(name, obj, error)) {
    std::error_code ignored;
    const bool opens = !std::filesystem::is_directory(name, ignored) &&
                       static_cast<bool>(std::ifstream(name, std::ios::binary));
    RaiseStatus({opens ? StatusCode::BAD_INPUT : StatusCode::NOT_FOUND, error});
  }
  const std::vector<Organ> organs = CollectOrgans(obj);
  if (organs.empty()) RaiseValueError(name + " has no faces; there is nothing to light");
  std::unique_ptr<ModuleScene> scene = EmptyModuleScene();
  const Status status =
      MakeLibraryScene(obj, organs, model, ModuleSceneOptions(scene->log), scene->scene);
  Conclude(*scene->log, status);
  return scene;
}

int AddModuleOrgan(ModuleScene& scene, py::handle name, py::handle vertices, py::handle faces,
                   py::handle top, py::handle bottom) {
  const std::string organ = TextArgument(name, "name");
  const Vertices points = VertexArray(vertices);
  std::size_t rows = 0;
  int columns = 0;
  const std::vector<std::int32_t> indices = FaceIndices(faces, &rows, &columns);
  const int top_material = static_cast<int>(WholeArgument(top, "top", INT_MIN, INT_MAX));
  const int bottom_material = static_cast<int>(WholeArgument(bottom, "bottom", INT_MIN, INT_MAX));
  int index = -1;
  const Status status =
      scene.scene->AddOrgan(organ, points.data(), static_cast<std::size_t>(points.shape(0)),
                            indices.data(), rows, columns, top_material, bottom_material, &index);
  Conclude(*scene.log, status);
  return index;
}

void SetModuleLight(ModuleScene& scene, py::handle light_sources, py::handle sky) {
  SceneLight light;
  light.sources = LightSources(light_sources);
  ReadSky(sky, light);
  Conclude(*scene.log, scene.scene->SetLight(light));
}

void ResetModuleLight(ModuleScene& scene) {
  scene.scene->ResetLight();
  IssueMessages(*scene.log);
}

LightResult LightModuleScene(ModuleScene& scene, py::handle seed, py::handle threads) {
  LightOptions options;
  if (!seed.is_none())
    options.seed = static_cast<std::int32_t>(WholeArgument(seed, "seed", INT32_MIN, INT32_MAX));
  if (!threads.is_none()) {
    options.threads = static_cast<int>(
        WholeArgument(threads, "threads", -1, MAX_THREADS,
                      "-1 (one sequential stream), 0 (every core) or a number of threads up to " +
                          std::to_string(MAX_THREADS)));
  }
  LightResult result;
  std::optional<py::error_already_set> interrupt;
  const Status status = RunStep(*scene.scene, options, result, interrupt);
  if (interrupt) {
    // Ctrl-C wins over a warning a filter turns into an error.
    try {
      IssueMessages(*scene.log);
    } catch (py::error_already_set&) {
    }
    throw *interrupt;
  }
  Conclude(*scene.log, status);
  return result;
}

}  // namespace lumvera
