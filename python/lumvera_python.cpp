// The Python module lumvera: the light engine on numpy arrays, the OBJ reader
// of lumvera-run, the sun's position and sky files. Failures raise the
// module's exceptions (lumvera.LumveraError and its kinds, each also the
// Python error a user expects), the engine's messages come as warnings, and
// a light step runs without the GIL and stops at Ctrl-C. Nothing here writes
// to the process's streams.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "lumvera/lumvera.h"
#include "python/arguments.h"
#include "python/errors.h"
#include "python/messages.h"
#include "python/module_scene.h"
#include "python/module_specification.h"
#include "python/sun_times.h"
#include "tools/sky/scene_frame.h"
#include "tools/sky/sky_file.h"
#include "tools/sun/civil_time.h"
#include "tools/sun/solar_position.h"
#include "tools/support/whole_file.h"

using namespace lumvera;

namespace py = pybind11;

namespace {

// Builds a C-ordered (rows, columns) array and copies the flat values in; values must hold rows ×
// columns numbers. Example: 3 organs and 2 samples give 6 values, organ i's sample j at index i ×
// 2 + j.
py::array_t<double> Table(const std::vector<double>& values, std::size_t rows, int columns) {
  py::array_t<double> table({rows, static_cast<std::size_t>(columns)});
  std::copy(values.begin(), values.end(), table.mutable_data());
  return table;
}

py::array_t<double> Column(const std::vector<double>& values) {
  // Given no base object, pybind11 copies the data, so the array owns its numbers and outlives the
  // result it came from.
  return py::array_t<double>(static_cast<py::ssize_t>(values.size()), values.data());
}

// A column the step gives only in some light; None without it.
py::object ColumnOrNone(const std::vector<double>& values) {
  // An empty vector stands for a column the step did not give, and becomes None rather than an
  // empty array.
  return values.empty() ? py::object(py::none()) : py::object(Column(values));
}

// The place, checked as lumvera-run checks --site.
std::pair<double, double> PlaceArguments(py::handle latitude_value, py::handle longitude_value) {
  // Latitude is read before longitude, so when both have a wrong type the error names latitude.
  const double latitude = NumberArgument(latitude_value, "latitude");
  const double longitude = NumberArgument(longitude_value, "longitude");
  // Written as negated ranges so that NaN, which fails every comparison, is refused too, and
  // infinities fall outside the range. Example: latitude 91 or NaN raises LumveraValueError.
  if (!(latitude >= -90 && latitude <= 90) || !(longitude >= -180 && longitude <= 180))
    RaiseValueError(
        "the place must have a latitude from -90 to 90 and a longitude from -180 to 180");
  return {latitude, longitude};
}

std::vector<SolarPosition> SunPositions(py::handle latitude, py::handle longitude,
                                        const SunTimes& times) {
  // The place is checked once, before any position is computed, so a bad place is reported even
  // for an empty sequence of times.
  const auto [lat, lon] = PlaceArguments(latitude, longitude);
  std::vector<SolarPosition> positions;
  // One position per instant, in the order of times.instants.
  positions.reserve(times.instants.size());
  for (const Instant instant : times.instants)
    positions.push_back(ComputeSolarPosition(instant, lat, lon));
  return positions;
}

// (elevation, azimuth) of one time; of a sequence, two arrays of its shape.
py::tuple SunPosition(py::handle latitude, py::handle longitude, py::handle time, py::handle tz) {
  // The times are read and checked before the place, so an unreadable time is reported first even
  // when the place is out of range.
  const SunTimes times = SunTimesArgument(time, tz, "time");
  const std::vector<SolarPosition> positions = SunPositions(latitude, longitude, times);
  // A single time gives two plain floats; this relies on exactly one position being present.
  if (times.scalar) return py::make_tuple(positions[0].elevation, positions[0].azimuth);
  py::array_t<double> elevation(times.shape);
  py::array_t<double> azimuth(times.shape);
  // The arrays are filled in flat C order, so the instants must be laid out as times.shape in that
  // order and their count must equal its size.
  for (std::size_t i = 0; i < positions.size(); ++i) {
    elevation.mutable_data()[i] = positions[i].elevation;
    azimuth.mutable_data()[i] = positions[i].azimuth;
  }
  return py::make_tuple(elevation, azimuth);
}

// Unit vectors towards the sun in the scene, turned by north as lumvera-run's
// --north turns them: (3,) for one time, shape + (3,) for a sequence.
py::array_t<double> SunDirection(py::handle latitude, py::handle longitude, py::handle times_value,
                                 py::handle tz, py::handle north_value) {
  NorthAxis north;
  std::string error;
  // north is read before the times, so a bad north is reported first, with the parser's own text
  // after "north: ".
  if (!ReadNorthAxis(TextArgument(north_value, "north"), north, error))
    RaiseValueError("north: " + error);
  // SunTimesArgument gives the instants, their shape and whether a single time was given.
  const SunTimes times = SunTimesArgument(times_value, tz, "times");
  const std::vector<SolarPosition> positions = SunPositions(latitude, longitude, times);
  std::vector<py::ssize_t> shape = times.shape;
  // A trailing axis of 3 holds x, y, z: times of shape (4,) give directions of shape (4, 3).
  shape.push_back(3);
  py::array_t<double> directions(shape);
  double* out = directions.mutable_data();
  for (const SolarPosition& sun : positions) {
    const std::array<double, 3> towards = DirectionTowards(sun.elevation, sun.azimuth, north);
    // std::copy returns the end of what it wrote, so out advances three doubles per position and
    // the rows follow the order of the instants.
    out = std::copy(towards.begin(), towards.end(), out);
  }
  return directions;
}

// The sun as (elevation, azimuth) in degrees.
std::pair<double, double> SunArgument(py::handle value) {
  // str and bytes are sequences in Python but are refused here, as is anything that is not a
  // sequence.
  if (IsText(value) || !PySequence_Check(value.ptr()))
    RaiseTypeError("sun must be (elevation, azimuth), not " + TypeName(value));
  const py::sequence pair = py::reinterpret_borrow<py::sequence>(value);
  // Exactly two items: (30, 180, 0) raises "sun must be (elevation, azimuth): 2 numbers, not 3".
  if (pair.size() != 2)
    RaiseValueError("sun must be (elevation, azimuth): 2 numbers, not " +
                    std::to_string(pair.size()));
  // Both items are reported under the name sun; elevation is read before azimuth.
  return {NumberArgument(pair[0], "sun"), NumberArgument(pair[1], "sun")};
}

std::string SkyFileText(py::handle model_value, py::handle sun, py::handle path) {
  // The model and the path are checked for type before the model's name is parsed, so a wrong path
  // type is reported even with an unknown model.
  const std::string model = TextArgument(model_value, "model");
  std::optional<std::string> target;
  if (!path.is_none()) target = PathArgument(path, "path");
  // The request starts from its defaults; only the model, and the sun when one is given, are set
  // here.
  SkyRequest request;
  std::string error;
  // ReadSkyModel fills request.model or gives its error text, which is raised as
  // LumveraValueError.
  if (!ReadSkyModel(model, request.model, error)) RaiseValueError(error);
  // A sun given for a model that does not depend on it is still read and marked as given; only a
  // missing sun is an error, and only for a model that needs one.
  if (!sun.is_none()) {
    std::tie(request.sun_elevation, request.sun_azimuth) = SunArgument(sun);
    request.sun_given = true;
  } else if (SkyDependsOnSun(request.model)) {
    RaiseValueError("the sky " + model + " depends on the sun: give sun=(elevation, azimuth)");
  }
  // The text is built in full before anything is written, and returned whether or not a path was
  // given.
  const SkyFile file = MakeSkyFile(request);
  // A file that cannot be written is one the call names that cannot be opened.
  if (target && !WriteWholeFile(*target, file.text, error))
    RaiseStatus({StatusCode::NOT_FOUND, error});
  return file.text;
}

// "1 run", "2 runs": the counts a repr names.
std::string Count(std::size_t n, const char* one, const char* many) {
  // Only 1 takes the singular: 0 gives "0 runs", 2 gives "2 runs".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string SpecificationRepr(const Specification& spec) {
  char density[32];
  // %g keeps six significant digits and drops trailing zeros: 20000 prints as 20000, 1000000 as
  // 1e+06.
  std::snprintf(density, sizeof density, "%g", spec.RayDensity());
  return "<lumvera.Specification: " +
         Count(static_cast<std::size_t>(spec.SpectrumSamples()), "spectrum sample",
               "spectrum samples") +
         ", ray density " + density + ", " +
         Count(static_cast<std::size_t>(spec.NumberOfRuns()), "run", "runs") + ">";
}

// Organs are counted by their names; rays is the total over all runs.
std::string LightResultRepr(const LightResult& result) {
  return "<lumvera.LightResult: " + Count(result.organ_names.size(), "organ", "organs") + ", " +
         Count(static_cast<std::size_t>(result.samples), "spectrum sample", "spectrum samples") +
         ", " + Count(static_cast<std::size_t>(result.rays), "ray", "rays") + ">";
}

// The counts come from the scene the ModuleScene holds at the moment of the call, so organs added
// or removed since are reflected.
std::string SceneRepr(const ModuleScene& scene) {
  return "<lumvera.Scene: " + Count(scene.scene->OrganCount(), "organ", "organs") + ", " +
         Count(scene.scene->TriangleCount(), "triangle", "triangles") + ">";
}

// A pickled LightResult: the format's number, then every field. A later format
// reads this one or refuses it by its number; this one refuses any other.
constexpr int LIGHT_RESULT_FORMAT = 1;
// The format number plus the sixteen members LightResultState writes; both functions and this
// count must change together.
constexpr std::size_t LIGHT_RESULT_FIELDS = 17;

py::tuple LightResultState(const LightResult& r) {
  // Every vector column goes through Column and is therefore copied, so the state shares no memory
  // with r; organ_ratio and its deviation are saved too, although no property in BindLightResult
  // reads them.
  return py::make_tuple(LIGHT_RESULT_FORMAT, r.samples, r.organ_names, Column(r.organ_light),
                        Column(r.organ_light_sd), Column(r.organ_ratio), Column(r.organ_ratio_sd),
                        Column(r.organ_area), Column(r.organ_light_per_area),
                        Column(r.primitive_light), r.primitive_organ, Column(r.entered_light),
                        Column(r.escaped_up_light), Column(r.organ_sunlit), Column(r.organ_noise),
                        r.rays, r.interactions);
}

LightResult LightResultOfState(const py::tuple& state) {
  const int format =
      state.size() > 0 && py::isinstance<py::int_>(state[0]) ? state[0].cast<int>() : -1;
  if (format != LIGHT_RESULT_FORMAT || state.size() != LIGHT_RESULT_FIELDS)
    RaiseValueError("this LightResult was pickled in format " + std::to_string(format) + " with " +
                    std::to_string(state.size()) + " fields; this lumvera reads format " +
                    std::to_string(LIGHT_RESULT_FORMAT) + " (" +
                    std::to_string(LIGHT_RESULT_FIELDS) +
                    " fields): unpickle it with the lumvera that made it");
  LightResult r;
  // Index 0 held the format, so reading starts at 1; values() reads the item at i and moves i on,
  // so the order of the lines below must match LightResultState item for item.
  std::size_t i = 1;
  const auto values = [&state, &i] { return state[i++].cast<std::vector<double>>(); };
  // A slot of the wrong type makes cast throw pybind11's cast error rather than one of the
  // module's errors.
  r.samples = state[i++].cast<int>();
  r.organ_names = state[i++].cast<std::vector<std::string>>();
  // An empty list reads back as an empty vector, so a column that was absent before pickling, such
  // as the deviation of a single run, is still absent (None) after.
  r.organ_light = values();
  r.organ_light_sd = values();
  r.organ_ratio = values();
  r.organ_ratio_sd = values();
  r.organ_area = values();
  r.organ_light_per_area = values();
  r.primitive_light = values();
  // primitive_organ is read back as int32 indices, rays and interactions as unsigned 64-bit
  // counts, the types LightResultState wrote.
  r.primitive_organ = state[i++].cast<std::vector<std::int32_t>>();
  r.entered_light = values();
  r.escaped_up_light = values();
  r.organ_sunlit = values();
  r.organ_noise = values();
  r.rays = state[i++].cast<std::uint64_t>();
  r.interactions = state[i++].cast<std::uint64_t>();
  return r;
}

// The light model, from keywords, a text or a file.
void BindSpecification(py::module_& module) {
  py::class_<Specification>(
      module, "Specification",
      "Specification(**directives)\n\n"
      "The light model: the directives of a specification file (docs/specification-file.md).\n"
      "Each keyword is a directive's name in lower case, blanks as underscores and other signs\n"
      "dropped (leaf_material_top for 'leaf material (top)'); a value is the directive's text,\n"
      "a number or a path, a list for a repeated directive ('light source', 'material'). Files\n"
      "it names are read from the working directory. Lengths are in the scene's units; 'ray\n"
      "density' counts rays per unit area across the beam. Raises LumveraValueError (a\n"
      "ValueError) naming every line the field would not understand.")
      .def(py::init([](const py::args& args, const py::kwargs& directives) {
        // Positional arguments are refused with LumveraTypeError pointing to the keyword form and
        // to the two factories.
        if (!args.empty())
          RaiseTypeError(
              "Specification takes its directives as keywords (ray_density=20000, ...), not as "
              "positional arguments; Specification.from_text and .from_file read a text or a "
              "file");
        return SpecificationOfKeywords(directives);
      }))
      .def_static(
          "from_text",
          [](py::handle text, py::handle base_directory) {
            return SpecificationOfText(text, base_directory);
          },
          py::arg("text"), py::arg("base_directory") = "",
          "from_text(text, base_directory='') -> Specification\n\n"
          "The directives of a text, one per line; the files they name are read from\n"
          "base_directory (a str or os.PathLike; default: the working directory).")
      .def_static(
          "from_file", [](py::handle path) { return SpecificationOfFile(path); }, py::arg("path"),
          "from_file(path) -> Specification\n\n"
          "The directives of a specification file (a str or os.PathLike); the files it names are\n"
          "read from its folder. Raises LumveraFileNotFoundError (a FileNotFoundError) when it\n"
          "cannot be opened.")
      .def_property_readonly("base_directory", &Specification::BaseDirectory,
                             "The folder the files it names are read from; '' for the working "
                             "directory.")
      .def_property_readonly("text", &Specification::Text,
                             "Every directive line, as the field reads them.")
      .def_property_readonly("spectrum_samples", &Specification::SpectrumSamples)
      .def_property_readonly("number_of_runs", &Specification::NumberOfRuns)
      .def_property_readonly("ray_density", &Specification::RayDensity,
                             "Rays per unit area (scene units squared) across the beam.")
      .def("__repr__", &SpecificationRepr);
}

// What a light step gives back, as numpy arrays.
void BindLightResult(py::module_& module) {
  // Each array property below builds a new array on every access, copied from the result, so
  // changing a returned array leaves the LightResult as it was.
  py::class_<LightResult>(module, "LightResult", "What a light step gives back.")
      .def_property_readonly("organ_names", [](const LightResult& r) { return r.organ_names; })
      .def_property_readonly(
          "organ_light",
          [](const LightResult& r) {
            // Rows are organs and columns spectrum samples; the flat organ_light vector is read
            // row after row.
            return Table(r.organ_light, r.organ_names.size(), r.samples);
          },
          "(organs, samples) float64: each organ's absorbed light as Lumvera sends it to a\n"
          "master, per spectrum sample; with several runs the mean. A black leaf of area A under\n"
          "vertical rays of intensity 1 absorbs A (scene units squared).")
      .def_property_readonly(
          "organ_light_sd",
          [](const LightResult& r) {
            // The deviation vector is empty with one run, which gives None instead of an empty
            // table.
            return r.organ_light_sd.empty()
                       ? py::object(py::none())
                       : py::object(Table(r.organ_light_sd, r.organ_names.size(), r.samples));
          },
          "(organs, samples) float64: the standard deviation over the runs; None with one run.")
      .def_property_readonly(
          "organ_area", [](const LightResult& r) { return Column(r.organ_area); },
          "One-sided area of each organ, in scene units squared.")
      .def_property_readonly(
          "organ_light_per_area",
          [](const LightResult& r) {
            // Same layout as organ_light: one row per organ, one column per spectrum sample.
            return Table(r.organ_light_per_area, r.organ_names.size(), r.samples);
          },
          "(organs, samples) float64: organ_light per unit of the organ's area. Under rays from\n"
          "objects with 'version' 1 the answer is already the area-weighted mean of the organ's\n"
          "triangles, the sky it sees, and is given as it is.")
      .def_property_readonly(
          "primitive_light",
          [](const LightResult& r) {
            // The row count comes from primitive_organ, which has one entry per triangle.
            return Table(r.primitive_light, r.primitive_organ.size(), r.samples);
          },
          "(triangles, samples) float64: the light each triangle absorbed, in the units of\n"
          "organ_light; with several runs the mean over the runs, as organ_light is, so that an\n"
          "organ's light is the sum of its triangles' (within single precision).")
      .def_property_readonly(
          "primitive_organ",
          [](const LightResult& r) {
            // Built from a size and a pointer with no base, so the int32 values are copied.
            return py::array_t<std::int32_t>(static_cast<py::ssize_t>(r.primitive_organ.size()),
                                             r.primitive_organ.data());
          },
          "The organ of each triangle.")
      .def_property_readonly(
          "entered_light", [](const LightResult& r) { return ColumnOrNone(r.entered_light); },
          "(samples,) float64: the light that entered the domain, in the units of organ_light;\n"
          "None under rays from objects.")
      .def_property_readonly(
          "escaped_up_light", [](const LightResult& r) { return ColumnOrNone(r.escaped_up_light); },
          "(samples,) float64: the light that left the domain through its top face, the\n"
          "canopy's reflectance times entered_light; None under rays from objects.")
      .def_property_readonly(
          "organ_sunlit", [](const LightResult& r) { return ColumnOrNone(r.organ_sunlit); },
          "(organs,) float64: the share of each organ's area the beam reaches directly, its first\n"
          "hits over what it would receive at its orientation with nothing above it; None unless\n"
          "the light is a beam (vertical rays or light sources), NaN for an organ the beam grazes.")
      .def_property_readonly(
          "organ_noise", [](const LightResult& r) { return Column(r.organ_noise); },
          "(organs,) float64: the estimated standard error of each organ's light summed over the\n"
          "samples, as a fraction of it (0.05 is 5 %; lumvera-run's 'noise %' is 100 times it):\n"
          "from its rays with one run, from the runs' deviations with several. NaN when nothing\n"
          "tells: no light on an organ that could absorb some, no triangles, rays from objects.")
      .def_readonly("rays", &LightResult::rays, "Rays traced, over all runs.")
      .def_readonly("interactions", &LightResult::interactions,
                    "Ray-surface interactions, over all runs.")
      .def("__repr__", &LightResultRepr)
      .def(py::pickle(&LightResultState, &LightResultOfState));
}

// The organs under a light model, their light and its steps.
void BindScene(py::module_& module) {
  // organ_count and triangle_count read through the ModuleScene's scene pointer, as SceneRepr
  // does, so they follow every add and remove.
  py::class_<ModuleScene>(
      module, "Scene",
      "Scene(spec)\n\n"
      "Organs of triangles and quads under a light model (a Specification). The domain and grid\n"
      "are the light model's, or, when it gives neither 'domain size' nor 'position', chosen\n"
      "around everything as lumvera-run chooses them. What the engine says while a call runs\n"
      "comes as warnings when it returns.")
      .def(py::init([](py::handle spec) { return NewModuleScene(spec); }), py::arg("spec"),
           "__init__(spec)")
      .def("add_organ", &AddModuleOrgan, py::arg("name"), py::arg("vertices"), py::arg("faces"),
           py::arg("top") = 0, py::arg("bottom") = 0,
           "add_organ(name, vertices, faces, top=0, bottom=0) -> int\n\n"
           "Adds an organ and returns its index. vertices: (n, 3) x, y, z in scene units (y up);\n"
           "faces: (m, 3) triangles or (m, 4) quads of vertex indices, each a fan from its first\n"
           "corner. top, bottom: material numbers of the two sides as modules give them (1 the\n"
           "leaf top, 2 the leaf bottom, 3 the first 'material' line); 0 for the field's rule.\n"
           "Arrays already C-contiguous float32 / int32 are read without a copy. Raises\n"
           "LumveraValueError for an index out of range, a coordinate that is not finite or a\n"
           "material the light model does not define, and adds nothing.")
      .def("add_organs", &AddModuleOrgans, py::arg("vertices"), py::arg("faces"),
           py::arg("organ_of_face"), py::arg("names") = py::none(), py::arg("top") = 0,
           py::arg("bottom") = 0,
           "add_organs(vertices, faces, organ_of_face, names=None, top=0, bottom=0) -> ndarray\n\n"
           "Adds many organs in one call and returns their indices, a (k,) int64 array. vertices:\n"
           "(n, 3) x, y, z shared by all; faces: (m, 3) or (m, 4) vertex indices into them;\n"
           "organ_of_face: (m,) the organ of each face, numbered 0 to k - 1 within this call. An\n"
           "organ's faces need not be next to each other and keep their order. names: k str, or\n"
           "None for 'organ<i>' with the index i each organ gets; top, bottom: a material number\n"
           "for all or a (k,) array. k is the length of names, top or bottom, or else the\n"
           "largest organ number and one. The organs are added as add_organ would add them one by\n"
           "one in the order of their numbers, and light the same. An organ's own vertices, for\n"
           "update_organ and update_organs, are those its faces name, in the order of their\n"
           "indices. Everything is checked first: raises LumveraValueError for what add_organ\n"
           "refuses, an organ number out of range or lengths that disagree, and adds nothing.")
      .def("update_organ", &UpdateModuleOrgan, py::arg("name_or_index"), py::arg("vertices"),
           "update_organ(name_or_index, vertices)\n\n"
           "Moves an organ's vertices; its faces stay. vertices: (n, 3), as many as the organ was\n"
           "given (with add_organs, those its faces name). The next light() builds the tracing\n"
           "structure anew. Raises LumveraValueError for an unknown or ambiguous name, an index\n"
           "out of range, another number of vertices or a coordinate that is not finite, and\n"
           "changes nothing.")
      .def("update_organs", &UpdateModuleOrgans, py::arg("vertices"),
           "update_organs(vertices)\n\n"
           "Moves the vertices of every organ at once: vertices is each organ's vertex array, in\n"
           "the order of the organs, one after another (for organs added with one add_organs\n"
           "call whose vertices each belong to one organ, in organ order: the same layout as its\n"
           "vertices). Raises LumveraValueError, changing nothing, when the count differs or a\n"
           "coordinate is not finite.")
      .def("remove_organ", &RemoveModuleOrgan, py::arg("name_or_index"),
           "remove_organ(name_or_index)\n\n"
           "Takes an organ out of the scene. The indices of the organs after it shift down by\n"
           "one. Raises LumveraValueError for an unknown or ambiguous name or an index out of\n"
           "range, and changes nothing.")
      .def_property_readonly("organ_count",
                             [](const ModuleScene& scene) { return scene.scene->OrganCount(); })
      .def_property_readonly("triangle_count",
                             [](const ModuleScene& scene) { return scene.scene->TriangleCount(); })
      .def("set_light", &SetModuleLight, py::arg("light_sources") = py::list(),
           py::arg("sky") = py::none(),
           "set_light(light_sources=[], sky=None)\n\n"
           "Changes the light of the steps that follow, in place of the light model's own:\n"
           "light_sources, a list of (x, y, z, intensity) towards each light (above the horizon,\n"
           "y up; intensity above 0), and sky, a sky file: its text (a str holding a line end,\n"
           "as sky_file returns it) or its path (any other str, or an os.PathLike). The\n"
           "triangles and their tracing structure stay, so the moments of a day cost one build.\n"
           "Raises LumveraValueError for a light that cannot light the scene and\n"
           "LumveraFileNotFoundError for a sky file that cannot be read, and keeps the light\n"
           "it had.")
      .def("reset_light", &ResetModuleLight,
           "reset_light()\n\n"
           "Gives back the light model's own light; the scene is then built anew.")
      .def("light", &LightModuleScene, py::arg("seed") = py::none(),
           py::arg("threads") = py::none(),
           "light(seed=None, threads=None) -> LightResult\n\n"
           "Runs one step of the light model and returns a LightResult. seed and threads override\n"
           "the light model's; without either, every core. threads=-1 traces the rays as one\n"
           "sequential stream, 0 uses every core. Ctrl-C stops the step and raises\n"
           "KeyboardInterrupt. Raises LumveraFileNotFoundError for an obstacle or sky file the\n"
           "light model names that cannot be read, LumveraValueError for an organ outside the\n"
           "domain the light model gives.")
      .def("__repr__", &SceneRepr);
}

void BindReadObj(py::module_& module) {
  module.def("read_obj", &ModuleSceneOfObj, py::arg("path"), py::arg("spec"),
             "read_obj(path, spec) -> Scene\n\n"
             "A Scene of the organs ('o' or 'g') of a Wavefront OBJ file (a str or os.PathLike),\n"
             "as lumvera-run reads it. Raises LumveraFileNotFoundError when the file cannot be\n"
             "opened, LumveraValueError when it does not read as OBJ.");
}

void BindSun(py::module_& module) {
  // time may be one value or many; SunPosition returns a tuple of floats or of arrays according to
  // the scalar flag SunTimesArgument sets.
  module.def("sun_position", &SunPosition, py::arg("latitude"), py::arg("longitude"),
             py::arg("time"), py::arg("tz") = py::none(),
             "sun_position(latitude, longitude, time, tz=None) -> (elevation, azimuth)\n\n"
             "The sun's (elevation, azimuth) in degrees at a place (latitude and longitude in\n"
             "degrees, north and east positive) and a time: a str 'YYYY-MM-DD HH:MM[:SS]' with or\n"
             "without its zone, a datetime.datetime or a numpy.datetime64. A str without a zone\n"
             "and a datetime64 are in tz ('+02:00', 'Z', 'Europe/Amsterdam'; UTC when None), a\n"
             "naive datetime needs tz, an aware one keeps its own offset. For a sequence or array\n"
             "of times (or anything with to_numpy()), two float64 arrays of its shape. The\n"
             "azimuth is from north, clockwise.");
  // north defaults to "+z" and is read by ReadNorthAxis; the result is one array whose last axis
  // is x, y, z.
  module.def("sun_direction", &SunDirection, py::arg("latitude"), py::arg("longitude"),
             py::arg("times"), py::arg("tz") = py::none(), py::arg("north") = "+z",
             "sun_direction(latitude, longitude, times, tz=None, north='+z') -> ndarray\n\n"
             "Unit vectors (x, y, z) from the scene towards the sun, y up, with north the scene's\n"
             "axis north ('+z', '-z', '+x' or '-x') and east = north x up, as lumvera-run --north\n"
             "turns them: a light source's direction as written. times as sun_position takes\n"
             "them; a (3,) array for one time, (n, 3) for n times. Below the horizon y < 0.");
}

void BindSky(py::module_& module) {
  // sun and path default to None: a sun is then required only by a model that depends on it, and
  // nothing is written.
  module.def("sky_file", &SkyFileText, py::arg("model"), py::arg("sun") = py::none(),
             py::arg("path") = py::none(),
             "sky_file(model, sun=None, path=None) -> str\n\n"
             "The text of a sky file for Lumvera (as lumvera-sky writes it) for a sky model\n"
             "('uniform', 'overcast', 'cie:1' to 'cie:15'), with sun=(elevation, azimuth) in "
             "degrees when the sky\n"
             "depends on the sun; written to path (a str or os.PathLike) when given.");
}

}  // namespace

// The package lumvera (python/lumvera/__init__.py) re-exports every name of this module.
PYBIND11_MODULE(_lumvera, module) {
  // The docstring lists each exception class with the builtin it also derives from, as
  // AddErrorClasses makes them.
  module.doc() =
      "Lumvera's light engine in-process: organs of triangles and quads under a light model,\n"
      "lit by Monte Carlo rays; the same answers, bit for bit, as the field program.\n\n"
      "Errors derive from LumveraError and from the Python error of their kind:\n"
      "LumveraValueError (ValueError), LumveraTypeError (TypeError), LumveraFileNotFoundError\n"
      "(FileNotFoundError), LumveraMemoryError (MemoryError), LumveraInternalError\n"
      "(RuntimeError). Ctrl-C during a step raises KeyboardInterrupt. What the engine corrects\n"
      "or skips and goes on comes as a LumveraWarning; what 'verbose' says as a\n"
      "LumveraProgress, ignored unless a warnings filter asks for it.";
  // The project's version, the one CMake gives every program.
  module.attr("__version__") = LUMVERA_VERSION;

  // The exception classes are made and added before any binding, so they are attributes of the
  // module from the start; this call also fills the table ErrorClass reads.
  AddErrorClasses(module);
  AddWarningClasses(module);

  // The arguments are read by the module itself, so that a wrong type names
  // its argument; the docstrings give the signatures pybind11 cannot. The options
  // hold only while they live, so every binding is made within this scope.
  py::options options;
  // Without this, pybind11 would open each docstring with a signature made from the bound
  // functions' C++ parameters, mostly bare handles; the docstrings here carry their own first line
  // instead.
  options.disable_function_signatures();

  // Each Bind function runs while options is in scope, so the setting applies to every binding it
  // makes.
  BindSpecification(module);
  BindLightResult(module);
  BindScene(module);
  BindReadObj(module);
  BindSun(module);
  BindSky(module);
}
