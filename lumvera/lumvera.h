// Lumvera's light engine as a library: a scene of triangles and quads grouped
// into organs, the light model of a specification, and a light step that
// gives each organ and primitive the light it absorbed. Its answers are the
// field program's, bit for bit, for the same scene, specification and seed.
// Several scenes may live in one program and be lit at once from several
// threads. Errors come back as values: nothing here ends the program.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lumvera/export.h"
#include "lumvera/message.h"
#include "lumvera/preprocess.h"
#include "lumvera/status.h"

namespace lumvera {

// A line of a specification the field would not understand, correct or
// ignore, and what lumvera-run says of it.
struct LUMVERA_API LineProblem {
  int line;
  std::string text;
};

// The light model: the directives of a specification file, kept as their
// lines and read with the field program's own directive table.
class LUMVERA_API Specification {
 public:
  Specification();

  // The directives of a text, whose relative file names are read from
  // base_directory (empty: the working directory); or of a file, whose
  // relative file names are read from its own folder (NOT_FOUND when it
  // cannot be opened). Lines the field would not understand, correct or
  // ignore, or that would not light a canopy as they read, are kept in
  // Problems().
  static Specification FromText(const std::string& text, const std::string& base_directory = "");
  static Status FromFile(const std::string& path, Specification& out);

  // Adds a directive line "keyword: value", as written in a file; a repeated
  // directive ("light source", "material") adds one more line.
  void Add(const std::string& keyword, const std::string& value);

  // The folder the files it names are read from, when their names are
  // relative; empty for the working directory.
  const std::string& BaseDirectory() const { return base_directory_; }
  void SetBaseDirectory(const std::string& directory);

  // The keyword of a directive from its keyword name: lower case, blanks as
  // underscores, other signs dropped ("leaf material (top)" is
  // "leaf_material_top"). Empty, with the nearest directive in `nearest`,
  // when no directive has that name.
  static std::string KeywordOf(const std::string& name, std::string* nearest);

  // Every line as the field reads it, and what it would not understand,
  // correct or ignore, or would not light as it reads: "line N: text", in the
  // words lumvera-run prints.
  const std::string& Text() const { return text_; }
  std::vector<std::string> Problems() const;
  std::vector<LineProblem> ProblemLines() const;

  // A few settings the callers ask for most.
  int SpectrumSamples() const;
  int NumberOfRuns() const;
  double RayDensity() const;
  int MaterialParameter() const;  // zero-based, -1 without a "material parameter" line
  int MaterialCount() const;      // the leaf's two sides and every "material" line
  bool GivesDomain() const;       // "domain size" or "position" given

 private:
  friend class Scene;
  struct Value;
  void Parse();
  std::string text_;
  std::string base_directory_;
  std::shared_ptr<const Value> value_;
};

// What a light step gives back, at full precision: the field rounds its
// answers to six significant digits only on the wire.
struct LUMVERA_API LightResult {
  int samples = 0;  // spectrum samples of every row
  std::vector<std::string> organ_names;
  // organs x samples: each organ's absorbed light per spectrum sample, in the
  // light one unit of area across the beam of a source of intensity 1
  // receives; with several runs the mean over the runs. NaN for an organ
  // without triangles, which the field does not answer.
  std::vector<double> organ_light;
  // organs x samples: the standard deviation over the runs (several runs only).
  std::vector<double> organ_light_sd;
  // organs: with several runs, the mean and standard deviation over the runs
  // of the ratio of sample 0 to sample 1 (0 with one sample). Empty with one run.
  std::vector<double> organ_ratio;
  std::vector<double> organ_ratio_sd;
  std::vector<double> organ_area;  // one-sided, of the triangles the organ is made of
  // organs x samples: the light per unit of the organ's area; under rays from
  // objects whose answers are means over their rays ("version" 1), the answer
  // itself, the area-weighted mean of the organ's triangles: the sky it sees.
  std::vector<double> organ_light_per_area;
  // primitives x samples: the light each triangle absorbed, in the units of
  // organ_light (per unit of the density of rays), in the order the triangles
  // were made; with several runs the mean over the runs, as organ_light is, so
  // an organ's light is the sum of its triangles' (within single precision).
  std::vector<double> primitive_light;
  std::vector<std::int32_t> primitive_organ;  // the organ of each triangle
  // samples: the light that entered the domain and the light that left it
  // through its top face, in the units of organ_light (the mean over the
  // runs, per unit of the density of rays); empty under rays from objects.
  // With the organs' light they close the balance: what is not absorbed nor
  // escapes upward left through the sides or the bottom, or was lost to
  // the depth limit.
  std::vector<double> entered_light;
  std::vector<double> escaped_up_light;
  // Per organ: the share of its area that the beam reaches directly, its
  // first hits over what it would receive at its orientation with nothing
  // above it. Empty unless the light is a beam (vertical rays or light
  // sources); NaN for an organ the beam only grazes.
  std::vector<double> organ_sunlit;
  // Per organ: the estimated standard error of its light summed over the
  // samples, as a fraction of that light (0.05 is 5 %; lumvera-run's "noise %"
  // column is 100 times it): from the rays the light takes with one run, from
  // the runs' deviations with several. NaN when nothing tells: an organ
  // without light that could absorb some, or without triangles, and every
  // organ under rays from objects, whose answers are the sky they see.
  std::vector<double> organ_noise;
  std::uint64_t rays = 0;          // rays traced, over all runs
  std::uint64_t interactions = 0;  // ray-surface interactions, over all runs
};

// How a step runs: its seed and threads (the light model's when not given;
// without a "threads" line, every core; -1 is the one sequential stream).
struct LUMVERA_API LightOptions {
  std::optional<std::int32_t> seed;
  std::optional<int> threads;
  // Set from another thread to give the step up between blocks of rays.
  const std::atomic<bool>* stop = nullptr;
  // The step's number from 0, as the field counts the steps of one process:
  // a later step goes on with the random streams where the step before left
  // them instead of seeding them anew (its seed is then not used).
  std::uint32_t step = 0;
  // Told the rays the step has traced and about how many it traces in all,
  // at most once every progress_seconds, from the tracing threads one at a
  // time; and always as the step ends, with both the same.
  std::function<void(std::uint64_t done, std::uint64_t total)> progress = nullptr;
  double progress_seconds = 0.25;
};

// A light source of parallel rays, like the sun: `towards` points from the
// scene to the light (y up; any length but 0), above the horizon; its
// intensity, above 0, gives its share of the rays among the sources.
struct LUMVERA_API ParallelLight {
  double towards[3] = {0, 1, 0};
  double intensity = 1;
};

// The light of a scene's later steps in place of its light model's own:
// light sources, or a sky. Everything else stays the light model's.
struct LUMVERA_API SceneLight {
  std::vector<ParallelLight> sources;
  // A sky as a sky file gives it: the file's path, or its text (a text holds
  // a line end, a path never does); empty for no sky. A relative path is read
  // from the light model's base directory.
  std::string sky;
  std::string sky_name;  // names a sky text in messages; a path names itself
};

// How a scene talks and reads files, given when it is made.
struct LUMVERA_API SceneOptions {
  // Told every message the scene has for a person while it is read, built
  // and lit: corrections, skipped input and, with "verbose", its progress.
  // Called from one thread at a time. None: they are dropped.
  MessageSink messages;
  // Makes the text of the obstacle files the light model names (the field
  // runs the C preprocessor on them); none: they are read as they are.
  Preprocessor preprocess;
};

// A scene: organs of triangles and quads under a light model. Its domain and
// grid are the light model's, or, when it gives neither "domain size" nor
// "position", chosen around everything as lumvera-run chooses them.
class LUMVERA_API Scene {
 public:
  explicit Scene(const Specification& spec, SceneOptions options = {});
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // Adds an organ. vertices: vertex_count x 3 coordinates; faces: face_count
  // faces of corners_per_face (3 or 4) vertex indices each, every face a fan
  // of triangles from its first corner. top and bottom number the materials
  // of its two sides as modules do (1 the leaf top, 2 the leaf bottom, 3 the
  // first "material" line); 0 leaves a side to the rule of the field (the
  // leaf top; the bottom as the top). Fails (BAD_INPUT), adding nothing, for
  // indices out of range, coordinates that are not finite, an unknown face
  // size or a material the light model does not define.
  Status AddOrgan(const std::string& name, const float* vertices, std::size_t vertex_count,
                  const std::int32_t* faces, std::size_t face_count, int corners_per_face, int top,
                  int bottom, int* organ_index = nullptr);

  // The same for faces of any size: corner_counts[f] corners each, their
  // indices one face after another.
  Status AddOrganPolygons(const std::string& name, const float* vertices, std::size_t vertex_count,
                          const std::int32_t* corners, const std::uint32_t* corner_counts,
                          std::size_t face_count, int top, int bottom, int* organ_index = nullptr);

  // Adds organ_count organs in one call, as AddOrgan would add them one by
  // one in the order of their numbers, over one array of vertex_count
  // vertices: face f (corners_per_face indices into it) is of organ
  // organ_of_face[f], from 0; an organ's faces keep their order. Its own
  // vertices, for UpdateOrgan and UpdateOrgans, are those its faces name, in
  // the order of their indices. names: organ_count names, or none for
  // "organ<i>" with the index each gets; tops and bottoms: organ_count
  // material numbers each, as AddOrgan takes them. Everything is checked
  // before anything is added: it fails (BAD_INPUT), adding nothing, for what
  // AddOrgan refuses (faces and vertices numbered as given here) and for a
  // face of an organ number not below organ_count. first_index gets the
  // index of organ 0; the others follow it.
  Status AddOrgans(const float* vertices, std::size_t vertex_count, const std::int32_t* faces,
                   std::size_t face_count, int corners_per_face, const std::int32_t* organ_of_face,
                   std::size_t organ_count, const std::string* names, const int* tops,
                   const int* bottoms, int* first_index = nullptr);

  // Moves an organ's vertices: as many as it was given, its faces staying.
  // Fails (BAD_INPUT), changing nothing, for an index out of range, another
  // number of vertices or a coordinate that is not finite.
  Status UpdateOrgan(std::size_t index, const float* vertices, std::size_t vertex_count);
  // Moves every organ's vertices: each organ's, in the order of the organs,
  // one after another. Fails, changing nothing, as UpdateOrgan does, or when
  // vertex_count is not the organs' own count.
  Status UpdateOrgans(const float* vertices, std::size_t vertex_count);

  // Takes an organ out of the scene; the organs after it move down one index.
  // Fails (BAD_INPUT), changing nothing, for an index out of range.
  Status RemoveOrgan(std::size_t index);

  // The index of the organ of that name. Fails (BAD_INPUT) when no organ, or
  // more than one, has it.
  Status FindOrgan(const std::string& name, std::size_t& index) const;

  std::size_t OrganCount() const;
  std::size_t TriangleCount() const;

  // Changes the light of the steps that follow; the triangles, the grid and
  // the trace structure stay as the last step built them, so a day's moments
  // cost one build. Fails, changing nothing, for a source whose direction is
  // 0, not finite or at or below the horizon, an intensity that is not above
  // 0, more sources than the field takes, or a sky that cannot be read
  // (NOT_FOUND for a path, BAD_INPUT for a text).
  Status SetLight(const SceneLight& light);
  // Gives back the light model's own light (the scene is then built anew).
  void ResetLight();

  // Lights the scene: one step of the light model's runs. The triangles and
  // their trace structure are built at the first step and again only after
  // organs were added, moved or removed. Fails when a leaf sticks out of a domain the light
  // model gives (in a periodic canopy, only above or below it: leaves across
  // its sides are cut there and wrapped into it), a file it names cannot be
  // read (NOT_FOUND), memory runs out or the step is stopped (STOPPED).
  Status Light(const LightOptions& options, LightResult& result);

  struct State;  // the library's own, behind this face

 private:
  std::unique_ptr<State> state_;
};

}  // namespace lumvera
