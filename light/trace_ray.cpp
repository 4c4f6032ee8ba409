// The ray walk: the nearest surface of each segment of a ray, found through
// the tracing structure's hierarchy, and the wraps of a periodic canopy.
#include "light/trace_ray.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "geometry/candidate_packet.h"
#include "geometry/grid.h"
#include "geometry/nearest_hit.h"
#include "geometry/primitive.h"
#include "geometry/trace_scene.h"
#include "light/light_balance.h"
#include "light/light_scene.h"
#include "light/scatter.h"
#include "light/sky.h"
#include "light/walk_context.h"
#include "model/message.h"

namespace lumvera {

namespace {

// Whether the origin lies in one of the grid's cells; a ray that starts
// anywhere else is not traced.
bool OriginInGrid(const TraceScene& scene, const Ray& ray) {
  if (!scene.has_cells) return false;
  for (int i = 0; i < 3; ++i) {
    // A grid without extent on an axis holds no ray.
    if (!(scene.cell_size[i] > 0)) return false;
    const double f =
        std::floor((static_cast<double>(ray.pt[i]) - scene.position[i]) / scene.cell_size[i]);
    if (!(f >= 0 && f < scene.grid_size[i])) return false;
  }
  return true;
}

// Where a ray, from its origin, leaves the domain: the distance to the face
// it meets first on each axis and the axis of the nearest; on equal distances
// the higher axis. An axis the ray runs parallel to has no face, and the
// axis is -1 when every axis is parallel.
struct DomainExit {
  double distance[3];
  double nearest;
  int axis;
};

DomainExit ExitOfDomain(const TraceScene& scene, const float pt[3], const float dir[3]) {
  DomainExit exit;
  for (int i = 0; i < 3; ++i) {
    const double d = dir[i];
    const double low = scene.position[i];
    const double high = low + scene.domain_size[i];
    exit.distance[i] = d > PARALLEL_LIMIT    ? (high - pt[i]) / d
                       : d < -PARALLEL_LIMIT ? (low - pt[i]) / d
                                             : std::numeric_limits<double>::infinity();
  }
  int a = 2;
  if (exit.distance[1] < exit.distance[a]) a = 1;
  if (exit.distance[0] < exit.distance[a]) a = 0;
  exit.axis = exit.distance[a] < std::numeric_limits<double>::infinity() ? a : -1;
  exit.nearest = exit.distance[a];
  return exit;
}

// The weights a ray carries in the samples it is scored for.
int CarriedSamples(const FieldSettings& settings) {
  return settings.one_ray_per_spectrum ? SpectrumSampleCount(settings) : 1;
}

// Ends a ray inside the grid. A ray from an object scores only the sky it
// reaches, so one that ends inside (absorbed, out of depth or search length)
// brings back nothing.
std::int32_t EndOfRay(const WalkContext& walk, Ray& ray, std::int32_t result) {
  const FieldSettings& settings = *walk.settings;
  if (settings.verbose == 2) LumveraMessage(*walk.messages, MessageLevel::TRACE, "end of ray.\n");
  if (!settings.rays_from_objects) return result;
  for (int s = 0; s < CarriedSamples(settings); ++s) ray.ray_spectrum[s] = 0;
  return 0;
}

// A hit beyond the face the ray leaves through: some primitive reaches out of
// the domain. The face is named by the grid's cell index past it; an x axis
// the ray runs parallel to has its face at the search length.
void ReportObjectOutside(const WalkContext& walk, const TraceScene& scene, std::int32_t depth,
                         const DomainExit& exit, float search, float mindist, const float pt[3],
                         const float dir[3]) {
  const int a = exit.axis;
  const std::int32_t outside = dir[a] < 0 ? -1 : scene.grid_size[a];
  const double x_face = exit.distance[0] < std::numeric_limits<double>::infinity()
                            ? exit.distance[0]
                            : static_cast<double>(search);
  // One message, so that the lines of rays on other threads cannot come between.
  LumveraMessage(*walk.messages, MessageLevel::WARNING,
                 "maybe an object sticks out of the grid!\n"
                 "  depth=%d, ind=%d, node[ind]=%d, smallest[0]=%f, mindist=%f\n"
                 "  pt=(%g,%g,%g)\n"
                 "  dir=(%g,%g,%g)\n",
                 depth, a, outside, x_face, static_cast<double>(mindist), pt[0], pt[1], pt[2],
                 dir[0], dir[1], dir[2]);
}

// A ray from an object that leaves the grid brings back the sky it looks at.
void PickUpSky(const WalkContext& walk, Ray& ray) {
  const float sky = LookupSky(*walk.sky, ray.dir, *walk.messages);
  for (int s = 0; s < CarriedSamples(*walk.settings); ++s) ray.ray_spectrum[s] *= sky;
}

// Books the weight a ray brings to the record it strikes first, over its
// carried samples.
void BookFirstHit(WalkContext& walk, std::uint32_t record, const Ray& ray, int carried) {
  float weight = 0;
  for (int s = 0; s < carried; ++s) weight += ray.ray_spectrum[s];
  walk.deposits.push_back({FIRST_HIT_RECORD, record, weight});
}

// The search length of a segment: the domain's longest line, or in a
// periodic canopy as far as the ray may need to wrap.
float SegmentSearch(const TraceScene& scene, bool periodic, const Ray& ray) {
  return periodic
             ? PeriodicSearchLength(scene.position[1], scene.domain_size[1], scene.max_length, ray)
             : scene.max_length;
}

// Whether the ray, leaving the domain where `exit` says, wraps round to the
// opposite face: through a side face of a periodic canopy.
bool Wraps(bool periodic, const DomainExit& exit) {
  return periodic && exit.axis >= 0 && exit.axis != 1;
}

// How far one search looks. Beyond a face the ray wraps through, the scene
// goes on from the opposite face; elsewhere a hit beyond the face is still
// looked for, to tell of a primitive that reaches out of the domain.
float SearchLimit(bool wraps, float search, const DomainExit& exit) {
  if (wraps && exit.nearest + SEARCH_TOLERANCE < search)
    return static_cast<float>(exit.nearest + SEARCH_TOLERANCE);
  return search;
}

// How the search of one segment ended.
enum class SegmentEnd {
  IN_GRID,   // at the nearest hit, or with the search length used up
  LEFT_GRID  // through a face that does not wrap; `nearest` lies beyond it
};

struct Segment {
  SegmentEnd end;
  Nearest hit;
  DomainExit exit;  // for a segment that left the grid
  float search;     // the segment's search length
};

// The nearest hit of one segment. A hit counts when it lies before the face
// the ray leaves the domain through, or no farther past it than the search
// tolerance. In a periodic canopy a ray leaving through a side face wraps
// round to the opposite face and searches on from there: that moves the
// ray's origin by one domain width, which keeps every distance along the
// segment as it was.
Segment SearchSegment(const TraceScene& scene, WalkContext& context, Ray& ray,
                      std::uint32_t last_hit) {
  const bool periodic = context.settings->periodic_canopy;
  const float search = SegmentSearch(scene, periodic, ray);
  NextSegment(context);
  for (;;) {
    const DomainExit exit = ExitOfDomain(scene, ray.pt, ray.dir);
    const bool wraps = Wraps(periodic, exit);
    const float limit = SearchLimit(wraps, search, exit);
    if (context.searched != nullptr)
      context.searched->push_back({{ray.pt[0], ray.pt[1], ray.pt[2]},
                                   {ray.dir[0], ray.dir[1], ray.dir[2]},
                                   limit,
                                   last_hit});
    Nearest hit = context.first_hit != nullptr
                      ? *std::exchange(context.first_hit, nullptr)
                      : NearestHit(scene, ray.pt, ray.dir, limit, last_hit);
    if (hit.record == NO_RECORD) hit.distance = search;
    if (hit.distance < exit.nearest + SEARCH_TOLERANCE)
      return {SegmentEnd::IN_GRID, hit, exit, search};
    if (!wraps) return {SegmentEnd::LEFT_GRID, hit, exit, search};
    const int a = exit.axis;
    ray.pt[a] += ray.dir[a] > 0 ? -scene.domain_size[a] : scene.domain_size[a];
  }
}

}  // namespace

std::int32_t TraceRay(const TraceScene& scene, WalkContext& context, Ray& ray) {
  const FieldSettings& settings = *context.settings;
  if (!OriginInGrid(scene, ray)) {
    // A ray from an object that starts outside the scene has left it already:
    // it brings back the sky of its direction, not its whole weight.
    if (settings.rays_from_objects) PickUpSky(context, ray);
    return 0;
  }
  const bool whole_spectrum = settings.one_ray_per_spectrum;
  const bool balance = context.balance != nullptr;
  if (balance)
    BookCarried(context, ENTERED_RECORD, ray.sample, ray.ray_spectrum, CarriedSamples(settings));
  std::int32_t depth = 1;
  std::uint32_t last_hit = NO_RECORD;  // record of the previous interaction
  std::int32_t result = 0;
  // One segment after another: a spawned ray searches on from its hit, with
  // no recursion.
  for (;;) {
    Segment segment = SearchSegment(scene, context, ray, last_hit);
    Nearest& hit = segment.hit;
    if (segment.end == SegmentEnd::LEFT_GRID) {
      if (hit.record != NO_RECORD)
        ReportObjectOutside(context, scene, depth, segment.exit, segment.search, hit.distance,
                            ray.pt, ray.dir);
      if (balance && segment.exit.axis == 1 && ray.dir[1] > 0)
        BookCarried(context, ESCAPED_UP_RECORD, ray.sample, ray.ray_spectrum,
                    CarriedSamples(settings));
      if (settings.rays_from_objects) PickUpSky(context, ray);
      return result;
    }
    if (hit.record == NO_RECORD) {
      if (!settings.periodic_canopy)
        LumveraMessage(*context.messages, MessageLevel::WARNING, "internal error 1.\n");
      return EndOfRay(context, ray, result);
    }
    if (balance && depth == 1) BookFirstHit(context, hit.record, ray, CarriedSamples(settings));
    result = 1;
    last_hit = hit.record;
    float absorbed[MAX_SPECTRUM_SAMPLES] = {};
    const StruckSurface surface = {hit.primitive->materials, absorbed};
    const std::int32_t goes_on =
        whole_spectrum ? ScatterSpectrum(context, ray, depth, hit.distance, hit.normal, surface)
                       : ScatterSample(context, ray, depth, hit.distance, hit.normal, surface);
    Absorb(context, hit.record, absorbed);
    ++depth;
    // A walk that failed says nothing more: the step ends with its failure.
    if (context.failure != nullptr) return result;
    if (!goes_on) return EndOfRay(context, ray, result);
  }
}

float PeriodicSearchLength(float bottom, float height, float max_length, const Ray& ray) {
  const float usual = PERIODIC_SEARCH_FACTOR * max_length;
  const double dir = ray.dir[1];
  if (!(std::fabs(dir) > PARALLEL_LIMIT)) return usual;
  const double face = dir > 0 ? static_cast<double>(bottom) + height : bottom;
  const double to_leave = (face - ray.pt[1]) / dir * 1.001 + max_length;
  const double longest = static_cast<double>(PERIODIC_SEARCH_LIMIT) * max_length;
  return static_cast<float>(std::fmax(usual, std::fmin(to_leave, longest)));
}

bool FirstHit(const TraceScene& scene, WalkContext& context, const Ray& ray, std::uint32_t* record,
              float* distance) {
  Ray moving = ray;
  if (!OriginInGrid(scene, moving)) return false;
  const Segment segment = SearchSegment(scene, context, moving, NO_RECORD);
  if (segment.end != SegmentEnd::IN_GRID || segment.hit.record == NO_RECORD) return false;
  *record = segment.hit.record;
  *distance = segment.hit.distance;
  return true;
}

WalkContext& SequentialWalk(LightScene& scene) {
  PrepareWalk(scene.sequential_walk, scene.settings, scene.sky, scene.messages, &scene.random);
  scene.sequential_walk.hands_over_early = true;
  scene.sequential_walk.balance = CountedBalance(scene);
  scene.sequential_walk.tallies = &scene.tallies;
  return scene.sequential_walk;
}

Status TraceRay(LightScene& scene, Ray& ray, std::int32_t* result) {
  Status status = UpdateTraceScene(scene);
  if (!status.ok()) return status;
  WalkContext& walk = SequentialWalk(scene);
  *result = TraceRay(scene.trace, walk, ray);
  FlushWalk(walk, scene.trace, scene.hits);
  if (walk.failure != nullptr)
    return Failure(StatusCode::INTERNAL, std::exchange(walk.failure, nullptr));
  return {};
}

bool FirstSearch(const TraceScene& scene, const FieldSettings& settings, const Ray& ray,
                 float* limit) {
  if (!OriginInGrid(scene, ray)) return false;
  const bool periodic = settings.periodic_canopy;
  const DomainExit exit = ExitOfDomain(scene, ray.pt, ray.dir);
  *limit = SearchLimit(Wraps(periodic, exit), SegmentSearch(scene, periodic, ray), exit);
  return true;
}

}  // namespace lumvera
