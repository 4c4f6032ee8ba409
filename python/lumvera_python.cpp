// The Python module lumvera: the light engine on numpy arrays, the OBJ reader
// of lumvera-run, the sun's position and sky files. Bad input raises
// ValueError with lumvera-run's words; a light step runs without the GIL and
// stops at Ctrl-C.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lumvera/lumvera.h"
#include "platform/preprocess.h"
#include "tools/scene_input/library_scene.h"
#include "tools/scene_input/obj_organs.h"
#include "tools/scene_input/obj_reader.h"
#include "tools/sky/sky_file.h"
#include "tools/sun/civil_time.h"
#include "tools/sun/solar_position.h"
#include "tools/support/whole_file.h"

using namespace lumvera;

namespace py = pybind11;

namespace {

void Check(const lumvera::Status& status) {
  if (!status.ok()) throw py::value_error(status.message);
}

// A specification whose every line the field understands and reads as it
// looks; otherwise the lines lumvera-run would name, each after `where`.
lumvera::Specification Checked(lumvera::Specification spec, const std::string& where) {
  const std::vector<lumvera::LineProblem> problems = spec.ProblemLines();
  if (problems.empty()) return spec;
  std::string text;
  for (const lumvera::LineProblem& problem : problems)
    text += where + "line " + std::to_string(problem.line) + ": " + problem.text + "\n";
  text += "docs/specification-file.md describes every directive";
  throw py::value_error(text);
}

// A keyword's value as the text of a directive line: a number as Python
// writes it (17 significant digits keep a float), anything else as its text.
std::string ValueText(const py::handle& value) {
  if (py::isinstance<py::bool_>(value)) return value.cast<bool>() ? "on" : "off";
  if (py::isinstance<py::int_>(value)) return py::str(value).cast<std::string>();
  if (py::isinstance<py::float_>(value)) return py::repr(value).cast<std::string>();
  return py::str(value).cast<std::string>();
}

lumvera::Specification FromKeywords(const py::kwargs& keywords) {
  lumvera::Specification spec;
  for (const auto& [key, value] : keywords) {
    const std::string name = key.cast<std::string>();
    std::string nearest;
    const std::string keyword = lumvera::Specification::KeywordOf(name, &nearest);
    if (keyword.empty()) {
      throw py::value_error("unknown directive '" + name + "'" +
                            (nearest.empty() ? "" : "; did you mean '" + nearest + "'?"));
    }
    // A repeated directive takes a list, one line per item.
    if (py::isinstance<py::list>(value) || py::isinstance<py::tuple>(value)) {
      for (const py::handle item : value) spec.Add(keyword, ValueText(item));
    } else {
      spec.Add(keyword, ValueText(value));
    }
  }
  return Checked(spec, "");
}

// Vertices as n x 3 float32, read in place when they are already so.
using Vertices = py::array_t<float, py::array::c_style | py::array::forcecast>;

// Face indices as int32, checked before narrowing so that no index wraps.
std::vector<std::int32_t> FaceIndices(const py::array& faces, std::size_t* rows, int* columns) {
  if (faces.ndim() != 2 || (faces.shape(1) != 3 && faces.shape(1) != 4))
    throw py::value_error("faces must be an (m, 3) array of triangles or an (m, 4) array of quads");
  *rows = static_cast<std::size_t>(faces.shape(0));
  *columns = static_cast<int>(faces.shape(1));
  if (!py::dtype::of<std::int64_t>().is(faces.dtype()) && faces.dtype().kind() != 'i' &&
      faces.dtype().kind() != 'u')
    throw py::value_error("faces must hold whole numbers, not " +
                          py::str(faces.dtype()).cast<std::string>());
  const auto wide =
      py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(faces);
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

int AddOrgan(lumvera::Scene& scene, const std::string& name, const Vertices& vertices,
             const py::array& faces, int top, int bottom) {
  if (vertices.ndim() != 2 || vertices.shape(1) != 3)
    throw py::value_error("vertices must be an (n, 3) array of x, y, z");
  std::size_t rows = 0;
  int columns = 0;
  const std::vector<std::int32_t> indices = FaceIndices(faces, &rows, &columns);
  int index = -1;
  Check(scene.AddOrgan(name, vertices.data(), static_cast<std::size_t>(vertices.shape(0)),
                       indices.data(), rows, columns, top, bottom, &index));
  return index;
}

// The light of later steps: light sources as (x, y, z, intensity) towards the light, or
// the text of a sky file, in place of the light model's.
void SetLight(lumvera::Scene& scene, const std::vector<std::array<double, 4>>& light_sources,
              const std::optional<std::string>& sky) {
  lumvera::SceneLight light;
  for (const std::array<double, 4>& source : light_sources)
    light.sources.push_back({{source[0], source[1], source[2]}, source[3]});
  if (sky) {
    light.sky = *sky;
    light.sky_name = "given to set_light";
  }
  Check(scene.SetLight(light));
}

// Runs the step on a thread of its own while this one, holding the GIL only
// to look, hears Ctrl-C and asks the step to stop.
lumvera::LightResult Light(lumvera::Scene& scene, std::optional<std::int32_t> seed,
                           std::optional<int> threads) {
  std::atomic<bool> stop{false};
  lumvera::LightOptions options;
  options.seed = seed;
  options.threads = threads;
  options.stop = &stop;
  lumvera::LightResult result;
  lumvera::Status status;
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  bool interrupted = false;
  {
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
        if (!interrupted && PyErr_CheckSignals() != 0) {
          interrupted = true;
          stop = true;
        }
      }
      hold.lock();
    }
    hold.unlock();
    step.join();
  }
  if (interrupted) throw py::error_already_set();
  Check(status);
  return result;
}

py::array_t<double> Table(const std::vector<double>& values, std::size_t rows, int columns) {
  py::array_t<double> table({rows, static_cast<std::size_t>(columns)});
  std::copy(values.begin(), values.end(), table.mutable_data());
  return table;
}

py::array_t<double> Column(const std::vector<double>& values) {
  return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
}

// A column the step gives only in some light; None without it.
py::object ColumnOrNone(const std::vector<double>& values) {
  return values.empty() ? py::object(py::none()) : py::object(Column(values));
}

// Obstacle files through the C preprocessor, as the field reads them.
lumvera::SceneOptions ModuleSceneOptions() {
  lumvera::SceneOptions options;
  options.preprocess = [](const std::string& path, std::string& text) {
    return PreprocessFile(path, text);
  };
  return options;
}

std::unique_ptr<lumvera::Scene> NewScene(const lumvera::Specification& spec) {
  return std::make_unique<lumvera::Scene>(spec, ModuleSceneOptions());
}

// The organs of an OBJ file with the materials lumvera-run gives them.
std::unique_ptr<lumvera::Scene> SceneOfObj(const std::string& path,
                                           const lumvera::Specification& spec) {
  ObjScene obj;
  std::string error;
  if (!ReadObjFile(path, obj, error)) throw py::value_error(error);
  const std::vector<Organ> organs = CollectOrgans(obj);
  if (organs.empty()) throw py::value_error(path + " has no faces; there is nothing to light");
  std::unique_ptr<lumvera::Scene> scene;
  Check(MakeLibraryScene(obj, organs, spec, ModuleSceneOptions(), scene));
  return scene;
}

py::tuple SunPosition(double latitude, double longitude, const std::string& time,
                      const std::string& tz) {
  if (!(latitude >= -90 && latitude <= 90) || !(longitude >= -180 && longitude <= 180))
    throw py::value_error(
        "the place must have a latitude from -90 to 90 and a longitude from -180 to 180");
  TimeZone zone;
  std::string error;
  if (!ParseTimeZone(tz, zone, error)) throw py::value_error(error);
  Instant instant;
  if (!ParseTimestamp(time, zone, instant, error)) throw py::value_error(error);
  const SolarPosition sun = ComputeSolarPosition(instant, latitude, longitude);
  return py::make_tuple(sun.elevation, sun.azimuth);
}

std::string SkyFileText(const std::string& model, std::optional<std::pair<double, double>> sun,
                        std::optional<std::string> path) {
  SkyRequest request;
  std::string error;
  if (!ReadSkyModel(model, request.model, error)) throw py::value_error(error);
  if (sun) {
    request.sun_given = true;
    request.sun_elevation = sun->first;
    request.sun_azimuth = sun->second;
  } else if (SkyDependsOnSun(request.model)) {
    throw py::value_error("the sky " + model +
                          " depends on the sun: give sun=(elevation, azimuth)");
  }
  const SkyFile file = MakeSkyFile(request);
  if (path && !WriteWholeFile(*path, file.text, error)) throw py::value_error(error);
  return file.text;
}

}  // namespace

PYBIND11_MODULE(lumvera, module) {
  module.doc() =
      "Lumvera's light engine in-process: organs of triangles and quads under a light model,\n"
      "lit by Monte Carlo rays; the same answers, bit for bit, as the field program.";

  py::class_<lumvera::Specification>(
      module, "Specification",
      "The light model: the directives of a specification file (docs/specification-file.md).\n"
      "Specification(**directives): each keyword is a directive's name in lower case, blanks as\n"
      "underscores and other signs dropped (leaf_material_top for 'leaf material (top)'); a\n"
      "value is the directive's text or a number, a list for a repeated directive ('light "
      "source',\n"
      "'material'). Lengths are in the scene's units; 'ray density' counts rays per unit area\n"
      "across the beam. Raises ValueError for a line the field would not understand.")
      .def(py::init(&FromKeywords))
      .def_static(
          "from_text",
          [](const std::string& text, const std::string& base_directory) {
            return Checked(lumvera::Specification::FromText(text, base_directory), "");
          },
          py::arg("text"), py::arg("base_directory") = "",
          "The directives of a text, one per line; the files they name are read from\n"
          "base_directory (default: the working directory).")
      .def_static(
          "from_file",
          [](const std::string& path) {
            lumvera::Specification spec;
            Check(lumvera::Specification::FromFile(path, spec));
            return Checked(spec, path + ": ");
          },
          py::arg("path"),
          "The directives of a specification file; the files it names are read from its folder.")
      .def_property_readonly("base_directory", &lumvera::Specification::BaseDirectory,
                             "The folder the files it names are read from; '' for the working "
                             "directory.")
      .def_property_readonly("text", &lumvera::Specification::Text,
                             "Every directive line, as the field reads them.")
      .def_property_readonly("spectrum_samples", &lumvera::Specification::SpectrumSamples)
      .def_property_readonly("number_of_runs", &lumvera::Specification::NumberOfRuns)
      .def_property_readonly("ray_density", &lumvera::Specification::RayDensity,
                             "Rays per unit area (scene units squared) across the beam.");

  py::class_<lumvera::LightResult>(module, "LightResult", "What a light step gives back.")
      .def_property_readonly("organ_names",
                             [](const lumvera::LightResult& r) { return r.organ_names; })
      .def_property_readonly(
          "organ_light",
          [](const lumvera::LightResult& r) {
            return Table(r.organ_light, r.organ_names.size(), r.samples);
          },
          "(organs, samples) float64: each organ's absorbed light as Lumvera sends it to a\n"
          "master, per spectrum sample; with several runs the mean. A black leaf of area A under\n"
          "vertical rays of intensity 1 absorbs A (scene units squared).")
      .def_property_readonly(
          "organ_light_sd",
          [](const lumvera::LightResult& r) {
            return r.organ_light_sd.empty()
                       ? py::object(py::none())
                       : py::object(Table(r.organ_light_sd, r.organ_names.size(), r.samples));
          },
          "(organs, samples) float64: the standard deviation over the runs; None with one run.")
      .def_property_readonly(
          "organ_area", [](const lumvera::LightResult& r) { return Column(r.organ_area); },
          "One-sided area of each organ, in scene units squared.")
      .def_property_readonly(
          "organ_light_per_area",
          [](const lumvera::LightResult& r) {
            return Table(r.organ_light_per_area, r.organ_names.size(), r.samples);
          },
          "(organs, samples) float64: organ_light per unit of the organ's area. Under rays from\n"
          "objects with 'version' 1 the answer is already the area-weighted mean of the organ's\n"
          "triangles, the sky it sees, and is given as it is.")
      .def_property_readonly(
          "primitive_light",
          [](const lumvera::LightResult& r) {
            return Table(r.primitive_light, r.primitive_organ.size(), r.samples);
          },
          "(triangles, samples) float64: the light each triangle absorbed in the last run.")
      .def_property_readonly(
          "primitive_organ",
          [](const lumvera::LightResult& r) {
            return py::array_t<std::int32_t>(static_cast<py::ssize_t>(r.primitive_organ.size()),
                                             r.primitive_organ.data());
          },
          "The organ of each triangle.")
      .def_property_readonly(
          "entered_light",
          [](const lumvera::LightResult& r) { return ColumnOrNone(r.entered_light); },
          "(samples,) float64: the light that entered the domain, in the units of organ_light;\n"
          "None under rays from objects.")
      .def_property_readonly(
          "escaped_up_light",
          [](const lumvera::LightResult& r) { return ColumnOrNone(r.escaped_up_light); },
          "(samples,) float64: the light that left the domain through its top face, the\n"
          "canopy's reflectance times entered_light; None under rays from objects.")
      .def_property_readonly(
          "organ_sunlit",
          [](const lumvera::LightResult& r) { return ColumnOrNone(r.organ_sunlit); },
          "(organs,) float64: the share of each organ's area the beam reaches directly, its first\n"
          "hits over what it would receive at its orientation with nothing above it; None unless\n"
          "the light is a beam (vertical rays or light sources), NaN for an organ the beam grazes.")
      .def_readonly("rays", &lumvera::LightResult::rays, "Rays traced, over all runs.")
      .def_readonly("interactions", &lumvera::LightResult::interactions,
                    "Ray-surface interactions, over all runs.");

  py::class_<lumvera::Scene>(
      module, "Scene",
      "Organs of triangles and quads under a light model. Scene(spec): the domain and grid are\n"
      "the light model's, or, when it gives neither 'domain size' nor 'position', chosen around\n"
      "everything as lumvera-run chooses them.")
      .def(py::init(&NewScene), py::arg("spec"))
      .def("add_organ", &AddOrgan, py::arg("name"), py::arg("vertices"), py::arg("faces"),
           py::arg("top") = 0, py::arg("bottom") = 0,
           "Adds an organ and returns its index. vertices: (n, 3) x, y, z in scene units (y up);\n"
           "faces: (m, 3) triangles or (m, 4) quads of vertex indices, each a fan from its first\n"
           "corner. top, bottom: material numbers of the two sides as modules give them (1 the\n"
           "leaf top, 2 the leaf bottom, 3 the first 'material' line); 0 for the field's rule.\n"
           "Arrays already C-contiguous float32 / int32 are read without a copy.")
      .def_property_readonly("organ_count", &lumvera::Scene::OrganCount)
      .def_property_readonly("triangle_count", &lumvera::Scene::TriangleCount)
      .def("set_light", &SetLight, py::arg("light_sources") = std::vector<std::array<double, 4>>{},
           py::arg("sky") = py::none(),
           "Changes the light of the steps that follow, in place of the light model's own:\n"
           "light_sources, a list of (x, y, z, intensity) towards each light, or sky, the text of\n"
           "a sky file (as sky_file returns it). The triangles and their tracing structure stay,\n"
           "so the moments of a day cost one build.")
      .def("reset_light", &lumvera::Scene::ResetLight,
           "Gives back the light model's own light; the scene is then built anew.")
      .def("light", &Light, py::arg("seed") = py::none(), py::arg("threads") = py::none(),
           "Runs one step of the light model and returns a LightResult. seed and threads override\n"
           "the light model's; without either, every core. threads=-1 traces the rays as one\n"
           "sequential stream. Ctrl-C stops the step and raises KeyboardInterrupt.");

  module.def(
      "read_obj", &SceneOfObj, py::arg("path"), py::arg("spec"),
      "A Scene of the organs ('o' or 'g') of a Wavefront OBJ file, as lumvera-run reads it.");

  module.def("sun_position", &SunPosition, py::arg("latitude"), py::arg("longitude"),
             py::arg("time"), py::arg("tz") = "Z",
             "The sun's (elevation, azimuth) in degrees at a place (latitude and longitude in\n"
             "degrees, north and east positive) and a time 'YYYY-MM-DD HH:MM[:SS]' in the zone tz\n"
             "('+02:00', 'Z'). The azimuth is from north, clockwise.");

  module.def("sky_file", &SkyFileText, py::arg("model"), py::arg("sun") = py::none(),
             py::arg("path") = py::none(),
             "The text of a sky file for Lumvera (as lumvera-sky writes it) for a sky model\n"
             "('uniform', 'soc', 'cie:N'), with sun=(elevation, azimuth) in degrees when the sky\n"
             "depends on the sun; written to path when given.");
}
