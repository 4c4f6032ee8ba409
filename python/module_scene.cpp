// lumvera.Scene's calls: arguments read and checked, the library's scene
// called, its messages issued and its failures raised.
#include "python/module_scene.h"

#include <pybind11/numpy.h>

#include <algorithm>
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
  // The function keeps its own copy of the shared pointer, so the log lives as long as any copy of
  // these options does, even after the ModuleScene that made it is gone.
  options.preprocess = [log](const std::string& path, std::string& text) {
    std::string said;
    Status status = PreprocessFile(path, text, &said);
    while (!said.empty() && said.back() == '\n') said.pop_back();
    // A quiet preprocessor adds nothing, and the status goes back as it came. Trailing line ends
    // are trimmed first, so output of only "\n" counts as quiet.
    if (said.empty()) return status;
    // On success what was said becomes one warning. On failure it is joined to the error's
    // message, so it is raised with the error rather than issued as a warning beside it.
    if (status.ok()) {
      Collect(*log, MessageLevel::WARNING, said + "\n");
    } else {
      status.message += "\n" + said;
    }
    return status;
  };
  return options;
}

// The log exists before the library's scene, so that ModuleSceneOptions can capture it. The caller
// fills scene->scene.
std::unique_ptr<ModuleScene> EmptyModuleScene() {
  auto scene = std::make_unique<ModuleScene>();
  scene->log = std::make_shared<MessageLog>();
  return scene;
}

// Vertices as n x 3 float32, read in place when they are already so.
using Vertices = py::array_t<float, py::array::c_style | py::array::forcecast>;

Vertices VertexArray(py::handle value) {
  const py::array given = NumberArray(value, "vertices", "an (n, 3) array");
  // Shape is checked on the given array before any conversion, so a wrong shape is named as such
  // rather than as a failed cast.
  if (given.ndim() != 2 || given.shape(1) != 3)
    RaiseValueError("vertices must be an (n, 3) array of x, y, z");
  Vertices vertices = Vertices::ensure(given);
  // ensure returns an empty handle with a Python error already set when the data cannot be
  // converted.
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
  // Only signed and unsigned integer kinds pass, so floats and bools are refused here rather than
  // rounded or taken as 0 and 1.
  if (faces.dtype().kind() != 'i' && faces.dtype().kind() != 'u')
    RaiseValueError("faces must hold whole numbers, not " +
                    py::str(faces.dtype()).cast<std::string>());
  const auto wide =
      py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(faces);
  if (!wide) throw py::error_already_set();
  // The faces come out flat, row after row: rows times columns indices, as the library's calls
  // take them with rows and columns.
  std::vector<std::int32_t> indices(static_cast<std::size_t>(wide.size()));
  const std::int64_t* data = wide.data();
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::int64_t index = data[i];
    // Out-of-range indices stay negative rather than wrapping. For example 4294967296 narrowed
    // directly would become 0, a valid vertex, but here becomes -1. Anything below INT32_MIN
    // becomes INT32_MIN.
    indices[i] = index < INT32_MIN   ? INT32_MIN
                 : index > INT32_MAX ? -1
                                     : static_cast<std::int32_t>(index);
  }
  return indices;
}

// Whole numbers of a 1-D array as int32, each out of its range as the
// nearest end, which the library then refuses with its own words.
std::vector<std::int32_t> WholeNumbers(const py::array& given, const std::string& name) {
  if (given.dtype().kind() != 'i' && given.dtype().kind() != 'u')
    RaiseValueError(name + " must hold whole numbers, not " +
                    py::str(given.dtype()).cast<std::string>());
  const auto wide =
      py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(given);
  if (!wide) throw py::error_already_set();
  std::vector<std::int32_t> numbers(static_cast<std::size_t>(wide.size()));
  const std::int64_t* data = wide.data();
  for (std::size_t i = 0; i < numbers.size(); ++i)
    numbers[i] = static_cast<std::int32_t>(std::clamp<std::int64_t>(data[i], INT32_MIN, INT32_MAX));
  return numbers;
}

// The organ of each of the `faces` faces.
std::vector<std::int32_t> OrganOfFace(py::handle value, std::size_t faces) {
  const py::array given = NumberArray(value, "organ_of_face", "an (m,) array");
  // One organ number per face row. With 10 faces, an array of shape (9,) or (10, 1) is refused
  // here.
  if (given.ndim() != 1 || static_cast<std::size_t>(given.shape(0)) != faces)
    RaiseValueError("organ_of_face must be an (m,) array of the organ of each of the " +
                    std::to_string(faces) + " faces, not of shape " +
                    py::str(given.attr("shape")).cast<std::string>());
  return WholeNumbers(given, "organ_of_face");
}

// top or bottom of add_organs: one material number for every organ (in
// `every`), or an array of one per organ.
std::optional<std::vector<int>> MaterialsArgument(py::handle value, const std::string& name,
                                                  int& every) {
  // A 0-d numpy array counts as a number. A str is a sequence to Python, so it is excluded here
  // and sent on to WholeArgument, which names the wrong type.
  const bool array = py::isinstance<py::array>(value)
                         ? py::reinterpret_borrow<py::array>(value).ndim() > 0
                         : !IsText(value) && PySequence_Check(value.ptr());
  if (!array) {
    // A single number goes into `every` and nullopt tells the caller to repeat it once per organ,
    // after the count is known.
    every = static_cast<int>(WholeArgument(value, name, INT_MIN, INT_MAX));
    return std::nullopt;
  }
  const py::array given = NumberArray(value, name, "a number or a (k,) array");
  if (given.ndim() != 1)
    RaiseValueError(name + " must be a number or a (k,) array of one number per organ");
  const std::vector<std::int32_t> numbers = WholeNumbers(given, name);
  return std::vector<int>(numbers.begin(), numbers.end());
}

// names of add_organs: None, or a sequence of str.
std::optional<std::vector<std::string>> NamesArgument(py::handle value) {
  if (value.is_none()) return std::nullopt;
  // A str is itself a sequence, so without this check "leaf" would become four one-letter names.
  if (IsText(value) || !PySequence_Check(value.ptr()))
    RaiseTypeError("names must be a list of str, one per organ, or None, not " + TypeName(value));
  const py::sequence items = py::reinterpret_borrow<py::sequence>(value);
  std::vector<std::string> names;
  names.reserve(items.size());
  for (const py::handle item : items)
    names.push_back(TextArgument(item, "names[" + std::to_string(names.size()) + "]"));
  return names;
}

// The number of organs the arguments give together: the length of names,
// top or bottom, which must agree, or without any the largest organ number
// and one.
std::size_t BatchOrganCount(const std::optional<std::vector<std::string>>& names,
                            const std::optional<std::vector<int>>& tops,
                            const std::optional<std::vector<int>>& bottoms,
                            const std::vector<std::int32_t>& organ_of_face) {
  std::optional<std::size_t> count;
  std::string giver;
  // The first of names, top and bottom that is given sets the count; each later one must match it.
  // For example, names of length 3 and top of length 2 raise "top gives 2 organs, but names gives
  // 3".
  const auto take = [&](std::size_t size, const std::string& name) {
    if (!count) {
      count = size;
      giver = name;
    } else if (*count != size) {
      RaiseValueError(name + " gives " + std::to_string(size) + " organs, but " + giver +
                      " gives " + std::to_string(*count) + ": give one value per organ");
    }
  };
  if (names) take(names->size(), "names");
  if (tops) take(tops->size(), "top");
  if (bottoms) take(bottoms->size(), "bottom");
  if (count) return *count;
  // With no faces, or only negative organ numbers, highest stays -1 and the count is 0.
  std::int64_t highest = -1;
  for (const std::int32_t organ : organ_of_face) highest = std::max<std::int64_t>(highest, organ);
  // An organ without faces is named, so that a stray number cannot ask for
  // millions of empty organs.
  if (highest >= static_cast<std::int64_t>(organ_of_face.size()))
    RaiseValueError("organ_of_face names organ " + std::to_string(highest) + " of only " +
                    std::to_string(organ_of_face.size()) +
                    " faces: give names, or top or bottom as arrays, to add organs without faces");
  // For example organ_of_face [0, 2, 2, 1] gives highest 2 and so 3 organs.
  return static_cast<std::size_t>(highest + 1);
}

// An organ given by its name or its index.
std::size_t OrganArgument(const ModuleScene& scene, py::handle value) {
  std::size_t index = 0;
  // A str is looked up by name through the scene, and a name it does not know is raised as the
  // scene's status.
  if (PyUnicode_Check(value.ptr())) {
    const Status status = scene.scene->FindOrgan(TextArgument(value, "name_or_index"), index);
    if (!status.ok()) RaiseStatus(status);
    return index;
  }
  // bool passes PyIndex_Check because it is an int subclass, so it is refused explicitly: True
  // would otherwise mean organ 1.
  if (PyBool_Check(value.ptr()) || !PyIndex_Check(value.ptr()))
    RaiseTypeError("name_or_index must be an organ's name (str) or index (int), not " +
                   TypeName(value));
  const long long number = WholeArgument(value, "name_or_index", LLONG_MIN, LLONG_MAX);
  // Only negatives are refused here. No upper bound is checked in this function.
  if (number < 0)
    RaiseValueError("there is no organ " + std::to_string(number) + ": organs are numbered from 0");
  return static_cast<std::size_t>(number);
}

// Light sources as (x, y, z, intensity) towards each light: a list, a tuple
// or an (k, 4) array.
std::vector<ParallelLight> LightSources(py::handle value) {
  std::vector<ParallelLight> sources;
  // None means no parallel sources, not an error.
  if (value.is_none()) return sources;
  const std::string wanted = " must be (x, y, z, intensity)";
  // A str is iterable, so it is kept out. PyObject_GetIter leaves a Python error set on failure;
  // it is cleared so that only the TypeError below is raised.
  PyObject* items = IsText(value) ? nullptr : PyObject_GetIter(value.ptr());
  if (items == nullptr) {
    PyErr_Clear();
    RaiseTypeError("light_sources must be a list of (x, y, z, intensity), not " + TypeName(value));
  }
  // Steals the new reference from PyObject_GetIter, so the iterator is released however the loop
  // ends.
  const py::iterator iterator = py::reinterpret_steal<py::iterator>(items);
  for (const py::handle item : iterator) {
    const std::string name = "light_sources[" + std::to_string(sources.size()) + "]";
    if (IsText(item) || !PySequence_Check(item.ptr()))
      RaiseTypeError(name + wanted + ", not " + TypeName(item));
    const py::sequence numbers = py::reinterpret_borrow<py::sequence>(item);
    if (numbers.size() != 4)
      RaiseValueError(name + wanted + ": 4 numbers, not " + std::to_string(numbers.size()));
    ParallelLight source;
    // Every number's error names its whole item, such as light_sources[1], rather than its place
    // within the four.
    for (int k = 0; k < 3; ++k) source.towards[k] = NumberArgument(numbers[k], name);
    source.intensity = NumberArgument(numbers[3], name);
    sources.push_back(source);
  }
  return sources;
}

// A sky given as the library takes it: a str holding a line end is the text
// of a sky file, any other str or an os.PathLike its path.
void ReadSky(py::handle sky, SceneLight& light) {
  // None leaves the light without a sky.
  if (sky.is_none()) return;
  if (PyUnicode_Check(sky.ptr())) {
    const std::string text = TextArgument(sky, "sky");
    // Only a str can be text. An os.PathLike with a line end falls through to the path check
    // below.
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
  // The library's step is handed a pointer to this flag. It is the only way this thread asks the
  // step to stop.
  std::atomic<bool> stop{false};
  options.stop = &stop;
  Status status;
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  // The GIL stays released for the step's whole run. Its destructor runs after the thread
  // object's, once the step has been joined, so the GIL is held again before this function
  // returns.
  py::gil_scoped_release release;
  // The thread reads and writes these locals by reference; the join below keeps them in scope
  // until the thread has finished.
  std::thread step([&] {
    status = scene.Light(options, result);
    std::lock_guard<std::mutex> hold(lock);
    done = true;
    finished.notify_all();
  });
  std::unique_lock<std::mutex> hold(lock);
  while (!done) {
    // Waits at most 100 ms at a time, so Ctrl-C is noticed within about that long. The predicate
    // also covers a notify that came before the wait.
    if (finished.wait_for(hold, std::chrono::milliseconds(100), [&] { return done; })) break;
    // The mutex is released before taking the GIL, so the step thread can always set done without
    // waiting on this thread while it waits for the GIL.
    hold.unlock();
    {
      py::gil_scoped_acquire acquire;
      // PyErr_CheckSignals runs pending handlers and returns nonzero with the exception set;
      // emplace then takes that pending exception. Only the first is kept, and the loop goes on
      // until the step returns.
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
  // Messages from building the scene are issued now. If a filter turns one into an error, the new
  // scene is released as the exception leaves.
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
    // A directory counts as not found, since some platforms let an ifstream open one. For example
    // a missing file raises NOT_FOUND, and a file of garbage raises BAD_INPUT.
    const bool opens = !std::filesystem::is_directory(name, ignored) &&
                       static_cast<bool>(std::ifstream(name, std::ios::binary));
    RaiseStatus({opens ? StatusCode::BAD_INPUT : StatusCode::NOT_FOUND, error});
  }
  const std::vector<Organ> organs = CollectOrgans(obj);
  if (organs.empty()) RaiseValueError(name + " has no faces; there is nothing to light");
  std::unique_ptr<ModuleScene> scene = EmptyModuleScene();
  // Conclude issues what the build said, then raises the failure, so a failed build never returns
  // a scene.
  const Status status =
      MakeLibraryScene(obj, organs, model, ModuleSceneOptions(scene->log), scene->scene);
  Conclude(*scene->log, status);
  return scene;
}

int AddModuleOrgan(ModuleScene& scene, py::handle name, py::handle vertices, py::handle faces,
                   py::handle top, py::handle bottom) {
  // Every argument is read and checked before the scene is touched, so a bad argument raises with
  // the scene as it was.
  const std::string organ = TextArgument(name, "name");
  const Vertices points = VertexArray(vertices);
  std::size_t rows = 0;
  int columns = 0;
  const std::vector<std::int32_t> indices = FaceIndices(faces, &rows, &columns);
  const int top_material = static_cast<int>(WholeArgument(top, "top", INT_MIN, INT_MAX));
  const int bottom_material = static_cast<int>(WholeArgument(bottom, "bottom", INT_MIN, INT_MAX));
  // Stays -1 unless AddOrgan sets it; on failure Conclude raises before it is returned.
  int index = -1;
  const Status status =
      scene.scene->AddOrgan(organ, points.data(), static_cast<std::size_t>(points.shape(0)),
                            indices.data(), rows, columns, top_material, bottom_material, &index);
  Conclude(*scene.log, status);
  return index;
}

py::array_t<std::int64_t> AddModuleOrgans(ModuleScene& scene, py::handle vertices, py::handle faces,
                                          py::handle organ_of_face, py::handle names,
                                          py::handle top, py::handle bottom) {
  const Vertices points = VertexArray(vertices);
  std::size_t rows = 0;
  int columns = 0;
  const std::vector<std::int32_t> indices = FaceIndices(faces, &rows, &columns);
  // Its length is checked against the face rows just read, not against anything the caller states.
  const std::vector<std::int32_t> organs = OrganOfFace(organ_of_face, rows);
  const std::optional<std::vector<std::string>> given_names = NamesArgument(names);
  int every_top = 0;
  int every_bottom = 0;
  std::optional<std::vector<int>> tops = MaterialsArgument(top, "top", every_top);
  std::optional<std::vector<int>> bottoms = MaterialsArgument(bottom, "bottom", every_bottom);
  const std::size_t count = BatchOrganCount(given_names, tops, bottoms, organs);
  // A single number given for top or bottom is repeated once per organ, now that the count is
  // known.
  if (!tops) tops.emplace(count, every_top);
  if (!bottoms) bottoms.emplace(count, every_bottom);
  int first = 0;
  // Without names the library gets a null pointer rather than an empty list.
  const Status status = scene.scene->AddOrgans(
      points.data(), static_cast<std::size_t>(points.shape(0)), indices.data(), rows, columns,
      organs.data(), count, given_names ? given_names->data() : nullptr, tops->data(),
      bottoms->data(), &first);
  Conclude(*scene.log, status);
  // The new organs are numbered from first upwards, in order. For example first 5 and count 3
  // return [5, 6, 7].
  py::array_t<std::int64_t> result(static_cast<py::ssize_t>(count));
  std::int64_t* out = result.mutable_data();
  for (std::size_t o = 0; o < count; ++o) out[o] = first + static_cast<std::int64_t>(o);
  return result;
}

void UpdateModuleOrgan(ModuleScene& scene, py::handle organ, py::handle vertices) {
  // The organ is resolved before the vertices are read, so a bad name or index is reported first.
  const std::size_t index = OrganArgument(scene, organ);
  const Vertices points = VertexArray(vertices);
  Conclude(*scene.log, scene.scene->UpdateOrgan(index, points.data(),
                                                static_cast<std::size_t>(points.shape(0))));
}

void UpdateModuleOrgans(ModuleScene& scene, py::handle vertices) {
  const Vertices points = VertexArray(vertices);
  Conclude(*scene.log,
           scene.scene->UpdateOrgans(points.data(), static_cast<std::size_t>(points.shape(0))));
}

void RemoveModuleOrgan(ModuleScene& scene, py::handle organ) {
  const std::size_t index = OrganArgument(scene, organ);
  Conclude(*scene.log, scene.scene->RemoveOrgan(index));
}

void SetModuleLight(ModuleScene& scene, py::handle light_sources, py::handle sky) {
  SceneLight light;
  // The sources and the sky are both read before SetLight, so a bad argument leaves the scene's
  // light unchanged.
  light.sources = LightSources(light_sources);
  ReadSky(sky, light);
  Conclude(*scene.log, scene.scene->SetLight(light));
}

void ResetModuleLight(ModuleScene& scene) {
  scene.scene->ResetLight();
  // ResetLight returns no status, yet anything it said is still issued as warnings.
  IssueMessages(*scene.log);
}

LightResult LightModuleScene(ModuleScene& scene, py::handle seed, py::handle threads) {
  LightOptions options;
  // None leaves the option's default seed; any other value must fit in int32.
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
  // On Ctrl-C the step's status is dropped. Messages are still issued, any warning a filter turns
  // into an error is discarded, and the kept KeyboardInterrupt is raised.
  if (interrupt) {
    // Ctrl-C wins over a warning a filter turns into an error.
    try {
      IssueMessages(*scene.log);
    } catch (py::error_already_set&) {
    }
    throw *interrupt;
  }
  // Without an interrupt the step ends like every other call: messages first, then its failure if
  // any.
  Conclude(*scene.log, status);
  return result;
}

}  // namespace lumvera
