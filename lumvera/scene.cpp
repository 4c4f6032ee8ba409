// A scene of organs lit in-process: the triangles and queries the field would
// make of them, one step of the light model through the step every door
// runs, and the answers at full precision.
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "geometry/grid.h"
#include "light/light_scene.h"
#include "light/light_step.h"
#include "light/query_list.h"
#include "light/shoot_from_query.h"
#include "lumvera/lumvera.h"
#include "lumvera/organ_batch.h"
#include "lumvera/periodic_wrap.h"
#include "lumvera/scene_domain_fit.h"
#include "lumvera/scene_light.h"
#include "lumvera/scene_organs.h"
#include "lumvera/scene_results.h"
#include "lumvera/specification_value.h"
#include "specification/directive_table.h"

namespace lumvera {

struct Scene::State {
  Specification spec;
  std::vector<SceneOrgan> organs;
  std::vector<float> triangles;
  std::unique_ptr<LightScene> light = std::make_unique<LightScene>();
  bool applied = false;  // the sky and obstacle files are read into `light`
  // The grid and primitives of `light` are those of the organs, so a step
  // only makes its queries; empty again once an organ is added, moved or removed.
  std::vector<Primitive*> primitives;     // per triangle, in the order of the queries
  std::optional<CheckedLight> own_light;  // in place of the light model's
  bool light_changed = false;             // own_light is not yet in `light`
  // In a periodic canopy, the triangles cut and wrapped into the domain and
  // the organs over them; empty when the triangles are lit as they are.
  WrappedTriangles wrapped;
  std::vector<SceneOrgan> wrapped_organs;
};

namespace {

// The light model's messages may come from the step's threads: one at a time.
MessageSink OneAtATime(MessageSink sink) {
  if (!sink) return sink;
  return [sink = std::move(sink), lock = std::make_shared<std::mutex>()](MessageLevel level,
                                                                         const std::string& text) {
    std::lock_guard<std::mutex> hold(*lock);
    sink(level, text);
  };
}

// The light model's files read into the scene once; the caller's light in
// place of its own whenever it changed.
Status PrepareLight(Scene::State& state, const LightSpecification& spec) {
  LightScene& scene = *state.light;
  if (!state.applied) {
    const Status status = ApplyLightSpecification(spec, scene);
    if (!status.ok()) return status;
    state.applied = true;
    state.primitives.clear();
    state.light_changed = state.own_light.has_value();
  }
  if (state.light_changed) {
    const Status status = ApplySceneLight(*state.own_light, scene);
    if (!status.ok()) return status;
    state.light_changed = false;
  }
  return {};
}

// The grid of a scene to be built: the light model's domain, or one around it.
Status PrepareDomain(Scene::State& state, const LightSpecification& spec) {
  if (!state.primitives.empty()) return {};
  LightScene& scene = *state.light;
  const Status fit = FitDomain(spec, state.organs, state.triangles, scene, state.wrapped);
  state.wrapped_organs.clear();
  if (!state.wrapped.source.empty())
    state.wrapped_organs = WrappedOrgans(state.organs, state.wrapped.source);
  if (fit.ok()) PrepareGrid(scene.grid);
  return fit;
}

// The streams of a first step start from the caller's seed, the light model's,
// or their built-in state; a later step goes on with them.
void SeedStep(const LightOptions& options, const LightSpecification& spec, LightScene& scene) {
  if (options.step != 0) return;
  if (options.seed) {
    SeedScene(scene, *options.seed);
  } else if (spec.seeded) {
    SeedScene(scene, spec.seed);
  } else {
    scene.random = RandomStream{};
    scene.seed = 0;
  }
}

// What the step runs with besides its queries.
void SetUpStep(const LightOptions& options, const LightSpecification& spec, LightScene& scene) {
  const bool threads_given = spec.check.directive_lines[FindDirective("threads")] != 0;
  scene.settings.threads = options.threads ? *options.threads
                           : threads_given ? spec.settings.threads
                                           : 0;
  SeedStep(options, spec, scene);
  scene.run = {options.step, 0};
  scene.hits = 0;
  scene.rays = 0;
  scene.stop = options.stop;
  scene.counts_balance = true;
  ResetLightBalance(scene.balance);
}

}  // namespace

Scene::Scene(const Specification& spec, SceneOptions options) : state_(std::make_unique<State>()) {
  state_->spec = spec;
  state_->light->messages = OneAtATime(std::move(options.messages));
  state_->light->preprocess = std::move(options.preprocess);
}

Scene::~Scene() = default;

std::size_t Scene::OrganCount() const { return state_->organs.size(); }
std::size_t Scene::TriangleCount() const { return state_->triangles.size() / 9; }

Status Scene::AddOrgan(const std::string& name, const float* vertices, std::size_t vertex_count,
                       const std::int32_t* faces, std::size_t face_count, int corners_per_face,
                       int top, int bottom, int* organ_index) {
  if (corners_per_face != 3 && corners_per_face != 4)
    return Failure(StatusCode::BAD_INPUT,
                   "faces must have 3 or 4 corners, not " + std::to_string(corners_per_face));
  std::vector<std::uint32_t> counts(face_count, static_cast<std::uint32_t>(corners_per_face));
  return AddOrganPolygons(name, vertices, vertex_count, faces, counts.data(), face_count, top,
                          bottom, organ_index);
}

Status Scene::AddOrganPolygons(const std::string& name, const float* vertices,
                               std::size_t vertex_count, const std::int32_t* corners,
                               const std::uint32_t* corner_counts, std::size_t face_count, int top,
                               int bottom, int* organ_index) {
  const OrganInput input = {&name,         vertices,   vertex_count, corners,
                            corner_counts, face_count, top,          bottom};
  const std::string problem = OrganProblem(input, state_->spec.MaterialCount());
  if (!problem.empty()) return Failure(StatusCode::BAD_INPUT, "organ '" + name + "': " + problem);
  if (organ_index != nullptr) *organ_index = static_cast<int>(state_->organs.size());
  state_->organs.push_back(AddOrganTriangles(input, state_->triangles));
  state_->primitives.clear();
  return {};
}

Status Scene::AddOrgans(const float* vertices, std::size_t vertex_count, const std::int32_t* faces,
                        std::size_t face_count, int corners_per_face,
                        const std::int32_t* organ_of_face, std::size_t organ_count,
                        const std::string* names, const int* tops, const int* bottoms,
                        int* first_index) {
  const OrganBatch batch = {vertices,      vertex_count, faces, face_count, corners_per_face,
                            organ_of_face, organ_count,  names, tops,       bottoms};
  const std::string problem =
      OrganBatchProblem(batch, state_->organs.size(), state_->spec.MaterialCount());
  if (!problem.empty()) return Failure(StatusCode::BAD_INPUT, problem);
  if (first_index != nullptr) *first_index = static_cast<int>(state_->organs.size());
  AddOrganBatch(batch, state_->organs, state_->triangles);
  state_->primitives.clear();
  return {};
}

namespace {

Status NoOrgan(std::size_t index, std::size_t count) {
  return Failure(StatusCode::BAD_INPUT,
                 "there is no organ " + std::to_string(index) + ": the scene has " +
                     std::to_string(count) +
                     (count == 0   ? " organs"
                      : count == 1 ? " organ, 0"
                                   : " organs, 0 to " + std::to_string(count - 1)));
}

}  // namespace

Status Scene::UpdateOrgan(std::size_t index, const float* vertices, std::size_t vertex_count) {
  std::vector<SceneOrgan>& organs = state_->organs;
  if (index >= organs.size()) return NoOrgan(index, organs.size());
  const std::string problem = MovedVerticesProblem(organs[index], vertices, vertex_count);
  if (!problem.empty())
    return Failure(StatusCode::BAD_INPUT, "organ '" + organs[index].name + "': " + problem);
  MoveOrganTriangles(vertices, organs[index], state_->triangles);
  state_->primitives.clear();
  return {};
}

Status Scene::UpdateOrgans(const float* vertices, std::size_t vertex_count) {
  std::vector<SceneOrgan>& organs = state_->organs;
  std::size_t total = 0;
  for (const SceneOrgan& organ : organs) total += organ.vertex_count;
  if (vertex_count != total)
    return Failure(StatusCode::BAD_INPUT, "the organs have " + std::to_string(total) +
                                              " vertices in all, not " +
                                              std::to_string(vertex_count));
  std::size_t first = 0;
  for (const SceneOrgan& organ : organs) {
    const std::string problem =
        MovedVerticesProblem(organ, vertices + 3 * first, organ.vertex_count);
    if (!problem.empty())
      return Failure(StatusCode::BAD_INPUT, "organ '" + organ.name + "': " + problem +
                                                " (its vertex 0 is vertex " +
                                                std::to_string(first) + " of those given)");
    first += organ.vertex_count;
  }
  first = 0;
  for (SceneOrgan& organ : organs) {
    MoveOrganTriangles(vertices + 3 * first, organ, state_->triangles);
    first += organ.vertex_count;
  }
  state_->primitives.clear();
  return {};
}

Status Scene::RemoveOrgan(std::size_t index) {
  if (index >= state_->organs.size()) return NoOrgan(index, state_->organs.size());
  RemoveOrganTriangles(index, state_->organs, state_->triangles);
  state_->primitives.clear();
  return {};
}

Status Scene::FindOrgan(const std::string& name, std::size_t& index) const {
  std::size_t found = 0;
  std::size_t first = 0;
  for (std::size_t o = 0; o < state_->organs.size(); ++o) {
    if (state_->organs[o].name != name) continue;
    if (found++ == 0) first = o;
  }
  if (found == 1) {
    index = first;
    return {};
  }
  return Failure(StatusCode::BAD_INPUT, found == 0 ? "no organ is named '" + name + "'"
                                                   : std::to_string(found) + " organs are named '" +
                                                         name + "': give the index of one");
}

Status Scene::SetLight(const SceneLight& light) {
  CheckedLight checked;
  const Status status = CheckSceneLight(light, state_->spec.value_->spec, checked);
  if (!status.ok()) return status;
  state_->own_light = std::move(checked);
  state_->light_changed = true;
  return {};
}

void Scene::ResetLight() {
  state_->own_light.reset();
  state_->light_changed = false;
  // The light model's sky is read again, and with it the obstacles.
  state_->applied = false;
  state_->primitives.clear();
}

Status Scene::Light(const LightOptions& options, LightResult& result) {
  State& state = *state_;
  LightScene& scene = *state.light;
  const LightSpecification& spec = state.spec.value_->spec;
  Status status = PrepareLight(state, spec);
  if (status.ok()) status = PrepareDomain(state, spec);
  if (!status.ok()) return status;
  SetUpStep(options, spec, scene);
  const bool wrapped = !state.wrapped.source.empty();
  const std::vector<SceneOrgan>& organs = wrapped ? state.wrapped_organs : state.organs;
  status = MakeOrganQueries(organs, wrapped ? state.wrapped.triangles : state.triangles,
                            AnswerParameterCount(scene.settings), scene, state.primitives);
  if (!status.ok()) {
    state.primitives.clear();
    return status;
  }
  // Asked before the step, which may rewrite the queries' ray counts.
  const bool answers_per_area = scene.settings.rays_from_objects && scene.queries.count > 0 &&
                                QueryAnswersMean(scene.settings, scene.queries.queries[0]);
  StepWatch watch;
  watch.tell = options.progress;
  watch.seconds = options.progress_seconds;
  LightResult step = EmptyResult(organs, scene.settings);
  std::vector<double> run_sums;
  status = LightStep(
      scene, watch, [&](const GroupAnswer& answer) { TakeOrganAnswer(answer, scene, step); },
      [&] { AddRunLight(scene, run_sums); });
  scene.stop = nullptr;
  if (!status.ok()) return status;
  FinishResult(organs, answers_per_area, run_sums, scene, step);
  if (wrapped) FoldPieceLight(state.wrapped.source, state.organs, step);
  result = std::move(step);
  return {};
}

}  // namespace lumvera
