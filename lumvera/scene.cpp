// A scene of organs lit in-process: the triangles and queries the field
// would make of them, one step of the light model, and the answers as the
// field sends them.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "geometry/vector.h"
#include "light/light_balance.h"
#include "light/light_scene.h"
#include "light/light_step.h"
#include "light/shoot_from_query.h"
#include "light/step_rays.h"
#include "lumvera/lumvera.h"
#include "lumvera/specification_value.h"
#include "model/message.h"
#include "specification/directive_table.h"
#include "specification/light_sources.h"
#include "specification/material.h"
#include "specification/scene_domain.h"
#include "text/number_text.h"

namespace lumvera {

namespace {

// The most corners of one polygon the field takes; bigger faces go as several
// polygons sharing the first corner, as lumvera-run sends them.
constexpr std::uint32_t POLYGON_CORNERS = 20;

struct Organ {
  std::string name;
  std::size_t first_triangle;  // into State::triangles, 9 floats each
  std::size_t triangle_count;
  int top;  // zero-based material numbers, -1 for none
  int bottom;
  double area;
};

// A value as the field writes it into an answer and a master reads it back.
double AsSent(float value) {
  char text[NUMBER_TEXT_SIZE];
  char* end = WriteGeneral(text, static_cast<double>(value), 6);
  *end = '\0';
  return ReadFloatPrefix(text, nullptr);
}

double TriangleArea(const float* v) { return ParallelogramArea(v) / 2; }

// Parameters of a field's answer: one per sample with one run, else the ratio's
// mean and deviation and a mean and deviation per sample.
int AnswerParameters(const FieldSettings& settings) {
  const int samples = SpectrumSampleCount(settings) > 0 ? SpectrumSampleCount(settings) : 1;
  return settings.number_of_runs > 1 ? 2 * samples + 2 : samples;
}

}  // namespace

struct Scene::State {
  Specification spec;
  std::vector<Organ> organs;
  std::vector<float> triangles;
  std::unique_ptr<LightScene> light = std::make_unique<LightScene>();
  bool applied = false;  // the sky and obstacle files are read into `light`
  // The grid, primitives and queries of `light` are those of the organs, so a
  // step only resets the queries; false again once an organ is added.
  bool built = false;
  std::vector<Primitive*> primitives;   // per triangle, in the order of the queries
  std::optional<SceneLight> own_light;  // in place of the light model's
  bool light_changed = false;           // own_light is not yet in `light`
};

Scene::Scene(const Specification& spec, SceneOptions options) : state_(std::make_unique<State>()) {
  state_->spec = spec;
  // The light model's messages may come from the step's threads: one at a time.
  if (options.messages) {
    state_->light->messages = [sink = std::move(options.messages),
                               lock = std::make_shared<std::mutex>()](MessageLevel level,
                                                                      const std::string& text) {
      std::lock_guard<std::mutex> hold(*lock);
      sink(level, text);
    };
  }
  state_->light->preprocess = std::move(options.preprocess);
}

Scene::~Scene() = default;

std::size_t Scene::OrganCount() const { return state_->organs.size(); }
std::size_t Scene::TriangleCount() const { return state_->triangles.size() / 9; }

Status Scene::AddOrgan(const std::string& name, const float* vertices, std::size_t vertex_count,
                       const std::int32_t* faces, std::size_t face_count, int corners_per_face,
                       int top, int bottom, int* organ_index) {
  if (corners_per_face != 3 && corners_per_face != 4)
    return {StatusCode::BAD_INPUT,
            "faces must have 3 or 4 corners, not " + std::to_string(corners_per_face)};
  std::vector<std::uint32_t> counts(face_count, static_cast<std::uint32_t>(corners_per_face));
  return AddOrganPolygons(name, vertices, vertex_count, faces, counts.data(), face_count, top,
                          bottom, organ_index);
}

Status Scene::AddOrganPolygons(const std::string& name, const float* vertices,
                               std::size_t vertex_count, const std::int32_t* corners,
                               const std::uint32_t* corner_counts, std::size_t face_count, int top,
                               int bottom, int* organ_index) {
  const std::string organ = "organ '" + name + "': ";
  for (std::size_t v = 0; v < vertex_count * 3; ++v) {
    if (!std::isfinite(vertices[v]))
      return {StatusCode::BAD_INPUT,
              organ + "vertex " + std::to_string(v / 3) + " has a coordinate that is not finite"};
  }
  std::size_t corner = 0;
  for (std::size_t f = 0; f < face_count; ++f) {
    if (corner_counts[f] < 3)
      return {StatusCode::BAD_INPUT,
              organ + "face " + std::to_string(f) + " has fewer than 3 corners"};
    for (std::uint32_t k = 0; k < corner_counts[f]; ++k, ++corner) {
      const std::int32_t index = corners[corner];
      if (index < 0 || static_cast<std::size_t>(index) >= vertex_count)
        return {StatusCode::BAD_INPUT, organ + "face " + std::to_string(f) + " names vertex " +
                                           std::to_string(index) + " of " +
                                           std::to_string(vertex_count)};
    }
  }
  if (top < 0 || bottom < 0)
    return {StatusCode::BAD_INPUT, organ + "material numbers start at 1 (0 for none)"};
  Organ record = {name, TriangleCount(), 0, top - 1, bottom - 1, 0.0};
  std::vector<float>& out = state_->triangles;
  corner = 0;
  for (std::size_t f = 0; f < face_count; ++f) {
    const std::int32_t* face = corners + corner;
    corner += corner_counts[f];
    // The fans of polygons of at most 20 corners, each after the first
    // opening at corner 0 and the last corner of the one before: together
    // the fan of the whole face, from its first corner.
    std::uint32_t next = 1;
    while (next + 1 < corner_counts[f]) {
      std::uint32_t polygon[POLYGON_CORNERS];
      std::uint32_t count = 0;
      polygon[count++] = 0;
      while (count < POLYGON_CORNERS && next < corner_counts[f]) polygon[count++] = next++;
      for (std::uint32_t d = 0; d + 2 < count; ++d) {
        for (const std::uint32_t k : {polygon[0], polygon[d + 1], polygon[d + 2]}) {
          const float* p = vertices + 3 * static_cast<std::size_t>(face[k]);
          out.insert(out.end(), p, p + 3);
        }
        record.area += TriangleArea(out.data() + out.size() - 9);
        ++record.triangle_count;
      }
      if (next < corner_counts[f]) --next;
    }
  }
  if (organ_index != nullptr) *organ_index = static_cast<int>(state_->organs.size());
  state_->organs.push_back(std::move(record));
  state_->built = false;
  return {};
}

Status Scene::SetLight(const SceneLight& light) {
  const LightSpecification sources = LightSpecificationFromText(light.light_sources);
  if (!sources.check.problems.empty()) {
    const SpecificationProblem& problem = sources.check.problems.front();
    return {StatusCode::BAD_INPUT,
            "light sources, line " + std::to_string(problem.line) + ": " + problem.text};
  }
  for (int i = 0; i < DIRECTIVE_COUNT; ++i) {
    if (sources.check.directive_lines[i] != 0 &&
        std::string(DIRECTIVES[i].keyword) != "light source")
      return {StatusCode::BAD_INPUT, "light sources: only \"light source\" lines, not \"" +
                                         std::string(DIRECTIVES[i].keyword) + "\""};
  }
  state_->own_light = light;
  state_->light_changed = true;
  return {};
}

void Scene::ResetLight() {
  state_->own_light.reset();
  state_->light_changed = false;
  // The light model's sky is read again, and with it the obstacles.
  state_->applied = false;
  state_->built = false;
}

namespace {

// The box of every corner of the organs and of the obstacles.
Box EverythingBox(const std::vector<float>& triangles, const PrimitiveList& obstacles) {
  Box box;
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) AddToBox(box, &triangles[i]);
  for (const PrimitiveBlock* block = obstacles.first; block != nullptr; block = block->next) {
    for (int i = 0; i < block->count; ++i) {
      const Primitive& prim = block->prims[i];
      for (int k = 0; k < PrimitiveCorners(prim); ++k) AddToBox(box, prim.vertices + 3 * k);
    }
  }
  return box;
}

// With neither "domain size" nor "position", the domain (and, without "grid
// size", the grid) around everything, as lumvera-run chooses it; otherwise
// the message lumvera-run gives for the first organ corner outside it.
Status FitDomain(const LightSpecification& spec, const std::vector<Organ>& organs,
                 const std::vector<float>& triangles, LightScene& scene) {
  const SpecificationCheck& check = spec.check;
  const auto given = [&](const char* keyword) {
    return check.directive_lines[FindDirective(keyword)] != 0;
  };
  const Box everything = EverythingBox(triangles, scene.file_primitives);
  Domain domain = DomainFromSpecification(spec);
  if (!given("domain size") && !given("position")) {
    Domain derived = DerivedDomain(everything, triangles.size() / 9);
    if (given("grid size"))
      for (int c = 0; c < 3; ++c) derived.cells[c] = domain.cells[c];
    for (int c = 0; c < 3; ++c) {
      scene.grid.domain_size[c] = derived.size[c];
      scene.grid.position[c] = derived.position[c];
      scene.grid.grid_size[c] = derived.cells[c];
    }
    return {};
  }
  for (const Organ& organ : organs) {
    for (std::size_t i = 0; i < organ.triangle_count * 3; ++i) {
      const float* xyz = &triangles[(organ.first_triangle * 3 + i) * 3];
      const double point[3] = {xyz[0], xyz[1], xyz[2]};
      if (InsideDomain(domain, point)) continue;
      const Domain holding = HoldingDomain(domain, everything);
      return {StatusCode::BAD_INPUT, "organ '" + organ.name + "' sticks out of the domain at " +
                                         PointText(point) + "; " + DomainSizeText(holding) +
                                         " and " + PositionText(holding) +
                                         " would hold everything"};
    }
  }
  return {};
}

// An empty query list with room for n queries; the last step's list when it
// has the room, so that its memory is not touched anew.
Status MakeQueries(QueryList& list, std::size_t n) {
  list.count = 0;
  if (list.queries != nullptr && static_cast<std::size_t>(list.capacity) >= n) return {};
  std::free(list.queries);
  list = QueryList{};
  const std::size_t room = n > 0 ? n : 1;
  list.queries = static_cast<Query*>(std::malloc(sizeof(Query) * room));
  if (list.queries == nullptr)
    return Failure(StatusCode::OUT_OF_MEMORY, "Lumvera - cannot allocate memory for querries.");
  list.capacity = static_cast<int>(room);
  return {};
}

// The triangles and their queries as the field makes them of a data block:
// one query per triangle, the organ's queries one group.
Status EnterOrgans(const std::vector<Organ>& organs, const std::vector<float>& triangles,
                   LightScene& scene, std::vector<Primitive*>& primitives) {
  primitives.clear();
  FieldSettings& settings = scene.settings;
  Status status = MakeQueries(scene.queries, triangles.size() / 9);
  if (!status.ok()) return status;
  if (scene.field_primitives.first == nullptr) {
    if (!ResetPrimitiveList(scene.field_primitives))
      return Failure(StatusCode::OUT_OF_MEMORY, "Not enough memory for array of primitives!");
  } else {
    RewindPrimitiveList(scene.field_primitives);
  }
  OpenGrid(scene.grid);
  FillGrid(settings, scene.messages, scene.grid, scene.file_primitives);
  const int parameters = AnswerParameters(settings);
  for (std::size_t o = 0; o < organs.size(); ++o) {
    const Organ& organ = organs[o];
    for (std::size_t t = 0; t < organ.triangle_count; ++t) {
      const float* v = &triangles[(organ.first_triangle + t) * 9];
      if (settings.verbose)
        Tell(scene.messages, MessageLevel::PROGRESS,
             "Field - adding triangle specified by vertices\n");
      status = AddPrimitive(settings, scene.messages, PRIM_TRIANGLE, 9, scene.field_primitives, v);
      if (!status.ok()) return status;
      Primitive* prim = LastPrimitive(scene.field_primitives);
      primitives.push_back(prim);
      AddToGrid(settings, scene.messages, scene.grid, prim);
      AssignMaterials(settings, *prim, organ.top, organ.bottom);
      Query& query = scene.queries.queries[scene.queries.count++];
      std::memset(&query, 0, sizeof query);
      query.module_id = static_cast<int>(o);
      query.parameter_count = parameters;
      query.primitive = prim;
      if (settings.rays_from_objects) SetTriangleEmission(settings, *prim, query);
    }
  }
  return {};
}

// The answers of each organ's group of queries, as the field sends them.
void CollectAnswers(const std::vector<Organ>& organs, const LightScene& scene,
                    LightResult& result) {
  const FieldSettings& settings = scene.settings;
  const int n = SpectrumSampleCount(settings);
  const int runs = settings.number_of_runs < 1 ? 1 : settings.number_of_runs;
  result.samples = n;
  result.organ_light.assign(organs.size() * n, std::nan(""));
  if (runs > 1) {
    result.organ_light_sd.assign(organs.size() * n, std::nan(""));
    result.organ_ratio.assign(organs.size(), std::nan(""));
    result.organ_ratio_sd.assign(organs.size(), std::nan(""));
  }
  const QueryList& list = scene.queries;
  for (int head = 0; head < list.count; head = QueryGroupEnd(list, head)) {
    const Query& query = list.queries[head];
    const std::size_t row = static_cast<std::size_t>(query.module_id) * n;
    if (runs > 1) {
      // As the field forms them: the sums become the means first.
      const double mean = query.ratio_sum / runs;
      const double square = query.ratio_sum_sq / runs;
      result.organ_ratio[query.module_id] = AsSent(static_cast<float>(mean));
      result.organ_ratio_sd[query.module_id] =
          AsSent(static_cast<float>(std::sqrt(std::fabs(square - mean * mean))));
    }
    for (int k = 0; k < n; ++k) {
      if (runs == 1) {
        result.organ_light[row + k] = AsSent(static_cast<float>(query.sum[k]));
        continue;
      }
      const double mean = query.sum[k] / runs;
      const double square = query.sum_sq[k] / runs;
      result.organ_light[row + k] = AsSent(static_cast<float>(mean));
      result.organ_light_sd[row + k] =
          AsSent(static_cast<float>(std::sqrt(std::fabs(square - mean * mean))));
    }
  }
  result.primitive_light.clear();
  for (int q = 0; q < list.count; ++q) {
    const Primitive* prim = list.queries[q].primitive;
    for (int k = 0; k < n; ++k) {
      result.primitive_light.push_back(
          settings.ray_density > 0 ? prim->intensity[k] / settings.ray_density : 0.0f);
    }
  }
}

// Each organ's light per unit of its area; answers that are already means over
// the organ's surface stay as they are.
void PerArea(bool answers_per_area, LightResult& result) {
  const std::size_t n = static_cast<std::size_t>(result.samples);
  result.organ_light_per_area = result.organ_light;
  if (answers_per_area) return;
  for (std::size_t o = 0; o < result.organ_area.size(); ++o) {
    const double area = result.organ_area[o];
    for (std::size_t k = 0; k < n; ++k)
      result.organ_light_per_area[o * n + k] =
          area > 0 ? result.organ_light[o * n + k] / area : std::nan("");
  }
}

// The step's balance in the units of the organs' light, and each organ's
// sunlit share under a beam.
void CollectBalance(const std::vector<Organ>& organs, LightScene& scene, LightResult& result) {
  const FieldSettings& settings = scene.settings;
  if (settings.rays_from_objects || !(settings.ray_density > 0)) return;
  const int n = SpectrumSampleCount(settings);
  const double runs = settings.number_of_runs < 1 ? 1 : settings.number_of_runs;
  const LightBalance& balance = scene.balance;
  for (int k = 0; k < n; ++k) {
    result.entered_light.push_back(balance.entered[k] / settings.ray_density / runs);
    result.escaped_up_light.push_back(balance.escaped_up[k] / settings.ray_density / runs);
  }
  const bool from_sky = settings.sky_loaded && SkyCanBeSampled(scene.sky, scene.messages);
  if (from_sky) return;
  std::unordered_map<const Primitive*, std::size_t> records;
  for (std::size_t r = 0; r < scene.trace.primitives.size(); ++r)
    records.emplace(scene.trace.primitives[r], r);
  const QueryList& list = scene.queries;
  std::vector<double> hits(organs.size(), 0.0), unshaded(organs.size(), 0.0);
  for (int q = 0; q < list.count; ++q) {
    const Query& query = list.queries[q];
    const std::size_t o = static_cast<std::size_t>(query.module_id);
    unshaded[o] += runs * UnshadedFirstHits(settings, false, *query.primitive);
    const auto record = records.find(query.primitive);
    if (record != records.end() && record->second < balance.first_hits.size())
      hits[o] += balance.first_hits[record->second];
  }
  for (std::size_t o = 0; o < organs.size(); ++o)
    result.organ_sunlit.push_back(unshaded[o] > 0 ? hits[o] / unshaded[o] : std::nan(""));
}

// The step's queries over the primitives already built: each as EnterOrgans
// makes it, so that a step on a built scene starts as one on a new scene.
void ResetQueries(const std::vector<Organ>& organs, const std::vector<Primitive*>& primitives,
                  LightScene& scene) {
  FieldSettings& settings = scene.settings;
  const int parameters = AnswerParameters(settings);
  scene.queries.count = 0;
  std::size_t next = 0;
  for (std::size_t o = 0; o < organs.size(); ++o) {
    for (std::size_t t = 0; t < organs[o].triangle_count; ++t) {
      Query& query = scene.queries.queries[scene.queries.count++];
      std::memset(&query, 0, sizeof query);
      query.module_id = static_cast<int>(o);
      query.parameter_count = parameters;
      query.primitive = primitives[next++];
      if (settings.rays_from_objects) SetTriangleEmission(settings, *query.primitive, query);
    }
  }
}

// Puts the caller's light in place of the light model's: its light sources,
// prepared as the field prepares those of its file, and its sky.
Status ApplySceneLight(const SceneLight& light, LightScene& scene) {
  const LightSpecification sources = LightSpecificationFromText(light.light_sources);
  FieldSettings& settings = scene.settings;
  settings.light_source_count = sources.settings.light_source_count;
  for (int i = 0; i < settings.light_source_count; ++i)
    settings.light_sources[i] = sources.settings.light_sources[i];
  PrepareLightSources(settings, scene.messages);
  FreeSkyTable(scene.sky);
  settings.sky_loaded = false;
  if (light.sky_table.empty()) return {};
  if (!ReadSkyText(scene.sky, light.sky_table, light.sky_name.c_str(), scene.messages))
    return {StatusCode::BAD_INPUT, "the sky table " + light.sky_name + " cannot be read"};
  settings.sky_loaded = true;
  return {};
}

// The caller's progress hook and the step's tally it is told from.
struct StepWatch {
  const LightOptions* options;
  std::mutex mutex;
  StepRays rays;
  std::chrono::steady_clock::time_point last_told;
};

void HearRays(void* context, std::uint64_t done, std::uint64_t total) {
  StepWatch& watch = *static_cast<StepWatch*>(context);
  std::lock_guard<std::mutex> lock(watch.mutex);
  TallyRays(watch.rays, done, total);
  const auto now = std::chrono::steady_clock::now();
  if (std::chrono::duration<double>(now - watch.last_told).count() <
      watch.options->progress_seconds)
    return;
  watch.last_told = now;
  watch.options->progress(RaysDone(watch.rays), EstimatedRays(watch.rays));
}

}  // namespace

Status Scene::Light(const LightOptions& options, LightResult& result) {
  State& state = *state_;
  LightScene& scene = *state.light;
  const LightSpecification& spec = state.spec.value_->spec;
  if (!state.applied) {
    // The sky file and the obstacles are read once; their messages are the field's.
    Status status = ApplyLightSpecification(spec, scene);
    if (!status.ok()) return status;
    if (!spec.check.sky_file.empty() && !scene.settings.sky_loaded)
      return {StatusCode::NOT_FOUND,
              "the sky file " + spec.check.sky_file +
                  " cannot be read; Lumvera would light the scene without it"};
    state.applied = true;
    state.built = false;
    state.light_changed = state.own_light.has_value();
  }
  if (state.light_changed) {
    Status status = ApplySceneLight(*state.own_light, scene);
    if (!status.ok()) return status;
    state.light_changed = false;
  }
  if (!state.built) {
    for (int c = 0; c < 3; ++c) {
      scene.grid.domain_size[c] = spec.domain_size[c];
      scene.grid.position[c] = spec.position[c];
      scene.grid.grid_size[c] = spec.grid_size[c];
    }
    Status fit = FitDomain(spec, state.organs, state.triangles, scene);
    if (!fit.ok()) return fit;
    PrepareGrid(scene.grid);
  }

  const bool threads_given = spec.check.directive_lines[FindDirective("threads")] != 0;
  scene.settings.threads = options.threads ? *options.threads
                           : threads_given ? spec.settings.threads
                                           : 0;
  if (options.step != 0) {
    // A later step of the same field: its streams go on.
  } else if (options.seed) {
    SeedScene(scene, *options.seed);
  } else if (spec.seeded) {
    SeedScene(scene, spec.seed);
  } else {
    scene.random = RandomStream{};
    scene.seed = 0;
  }
  scene.run = {options.step, 0};
  scene.hits = 0;
  scene.rays = 0;
  scene.stop = options.stop;
  scene.counts_balance = true;
  ResetLightBalance(scene.balance);
  Status status;
  if (state.built) {
    ResetQueries(state.organs, state.primitives, scene);
  } else {
    status = EnterOrgans(state.organs, state.triangles, scene, state.primitives);
    state.built = status.ok();
  }
  // Asked before the step, which may rewrite the queries' ray counts.
  const bool answers_per_area = scene.settings.rays_from_objects && scene.queries.count > 0 &&
                                QueryAnswersMean(scene.settings, scene.queries.queries[0]);
  StepWatch watch{&options,
                  {},
                  StartStepRays(scene.settings, scene.queries.count),
                  std::chrono::steady_clock::now()};
  if (options.progress) scene.progress = {HearRays, &watch};
  if (status.ok()) status = RunLightStep(scene);
  scene.progress = {nullptr, nullptr};
  scene.stop = nullptr;
  if (status.ok() && options.progress) options.progress(RaysDone(watch.rays), RaysDone(watch.rays));
  if (!status.ok()) return status;

  result = LightResult{};
  for (const Organ& organ : state.organs) {
    result.organ_names.push_back(organ.name);
    result.organ_area.push_back(organ.area);
    for (std::size_t t = 0; t < organ.triangle_count; ++t)
      result.primitive_organ.push_back(static_cast<std::int32_t>(&organ - state.organs.data()));
  }
  CollectAnswers(state.organs, scene, result);
  PerArea(answers_per_area, result);
  CollectBalance(state.organs, scene, result);
  result.rays = scene.rays;
  result.interactions = static_cast<std::uint64_t>(scene.hits);
  return {};
}

}  // namespace lumvera
