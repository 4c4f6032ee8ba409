// Lumvera's tracer side by side with Embree's rtcIntersect1 and rtcIntersect8
// (when Embree is installed), on the same triangles and the same rays, in one
// run: first hits per second for each and their ratio, where the walk spends
// its visits, the searches of a full-scattering run replayed, and the peak
// resident size of a step at two grid sizes.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/leaf_canopy.h"
#include "geometry/beam_search.h"
#include "geometry/grid.h"
#include "geometry/nearest_hit.h"
#include "geometry/primitive.h"
#include "geometry/trace_scene.h"
#include "light/light_scene.h"
#include "light/random.h"
#include "light/shoot_from_above.h"
#include "light/trace_ray.h"
#include "light/walk_context.h"
#include "model/settings.h"

#ifdef LUMVERA_WITH_EMBREE
#include <embree3/rtcore.h>
#endif

using namespace lumvera;

namespace {

// The rays are traced in this many slices, by each tracer in turn.
constexpr std::size_t SLICES = 20;

// Processor time: on a shared machine wall time counts whatever else runs,
// processor time only the tracer's own work. A build is timed over the whole
// process, since a library may build on threads of its own.
double CpuSeconds(clockid_t clock) {
  timespec now;
  clock_gettime(clock, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}
double ThreadSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }
double ProcessSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

// A failure of Lumvera's own ends the comparison.
void MustSucceed(const Status& status) {
  if (status.ok()) return;
  std::fprintf(stderr, "tracer_comparison: %s\n", status.message.c_str());
  std::exit(1);
}

// The scene's tracing structure, built when the scene changed.
const TraceScene& Traced(LightScene& canopy) {
  MustSucceed(UpdateTraceScene(canopy));
  return canopy.trace;
}

void LumveraScene(LightScene& canopy, const std::vector<float>& triangles, int nx, int ny, int nz) {
  FieldSettings& settings = canopy.settings;
  settings = FieldSettings{};
  settings.spectrum_samples = 1;
  settings.maximum_depth = 1;
  settings.ray_density = 1;
  settings.reflectance_model = REFLECTANCE_PARCINOPY;
  settings.material_count = 2;
  Grid& grid = canopy.grid;
  grid.grid_size[0] = nx;
  grid.grid_size[1] = ny;
  grid.grid_size[2] = nz;
  for (int i = 0; i < 3; ++i) {
    grid.position[i] = 0;
    grid.domain_size[i] = leaf_canopy::DOMAIN_SIZE[i];
  }
  PrepareGrid(grid);
  OpenGrid(grid);
  ResetPrimitiveList(canopy.file_primitives);
  ResetPrimitiveList(canopy.field_primitives);
  for (std::size_t t = 0; t + 9 <= triangles.size(); t += 9) {
    AddPrimitive(settings, canopy.messages, PRIM_TRIANGLE, 9, canopy.field_primitives,
                 &triangles[t]);
    AddToGrid(settings, canopy.messages, grid, LastPrimitive(canopy.field_primitives));
  }
}

// Rays per second of first hits through Lumvera's walk on the built tracing
// structure, as its shooting modes run it; `found` counts hits.
__attribute__((noinline)) double LumveraSeconds(LightScene& canopy, const TraceScene& scene,
                                                const std::vector<float>& rays, std::size_t first,
                                                std::size_t count, long* found) {
  WalkContext& walk = SequentialWalk(canopy);
  long hit_count = 0;
  const double start = ThreadSeconds();
  for (std::size_t r = first; r < first + count; ++r) {
    Ray ray = {};
    std::memcpy(ray.pt, &rays[6 * r], sizeof ray.pt);
    std::memcpy(ray.dir, &rays[6 * r + 3], sizeof ray.dir);
    ray.ray_spectrum[0] = 1;
    hit_count += TraceRay(scene, walk, ray);
  }
  const double seconds = ThreadSeconds() - start;
  FlushWalk(walk, scene, canopy.hits);
  *found += hit_count;
  return seconds;
}

// Rays r0 .. r0 + 7 as one beam (they share the first one's direction),
// searched as far as the domain's longest line.
Beam BeamOfRays(const TraceScene& scene, const std::vector<float>& rays, std::size_t r0) {
  Beam beam;
  beam.count = BEAM_RAYS;
  std::memcpy(beam.direction, &rays[6 * r0 + 3], sizeof beam.direction);
  for (int k = 0; k < BEAM_RAYS; ++k) {
    std::memcpy(beam.origin[k], &rays[6 * (r0 + k)], sizeof beam.origin[k]);
    beam.limit[k] = scene.max_length;
    beam.excluded[k] = NO_RECORD;
  }
  return beam;
}

// The nearest-hit search alone, ray by ray or in beams of eight neighbours
// (count a multiple of 8, the rays of a beam one after another); `found`
// counts hits and `distances` adds up their distances, so that the two can
// be seen to agree.
__attribute__((noinline)) double SearchSeconds(const TraceScene& scene,
                                               const std::vector<float>& rays, std::size_t first,
                                               std::size_t count, bool beams, long* found,
                                               double* distances) {
  long hit_count = 0;
  double sum = 0;
  const double start = ThreadSeconds();
  if (beams) {
    for (std::size_t r0 = first; r0 + BEAM_RAYS <= first + count; r0 += BEAM_RAYS) {
      const Beam beam = BeamOfRays(scene, rays, r0);
      Nearest hits[BEAM_RAYS];
      BeamNearestHits(scene, beam, hits);
      for (const Nearest& hit : hits) {
        hit_count += hit.record != NO_RECORD;
        if (hit.record != NO_RECORD) sum += hit.distance;
      }
    }
  } else {
    for (std::size_t r = first; r < first + count; ++r) {
      const Nearest hit =
          NearestHit(scene, &rays[6 * r], &rays[6 * r + 3], scene.max_length, NO_RECORD);
      hit_count += hit.record != NO_RECORD;
      if (hit.record != NO_RECORD) sum += hit.distance;
    }
  }
  const double seconds = ThreadSeconds() - start;
  *found += hit_count;
  *distances += sum;
  return seconds;
}

#ifdef LUMVERA_WITH_EMBREE
struct EmbreeScene {
  RTCDevice device;
  RTCScene scene;
  double build_seconds;
};

EmbreeScene BuildEmbree(const std::vector<float>& triangles) {
  const double start = ProcessSeconds();
  EmbreeScene e;
  e.device = rtcNewDevice("threads=1");
  e.scene = rtcNewScene(e.device);
  RTCGeometry geometry = rtcNewGeometry(e.device, RTC_GEOMETRY_TYPE_TRIANGLE);
  const std::size_t count = triangles.size() / 9;
  float* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(
      geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), count * 3));
  unsigned* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
      geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), count));
  std::memcpy(vertices, triangles.data(), triangles.size() * sizeof(float));
  for (unsigned i = 0; i < count * 3; ++i) indices[i] = i;
  rtcCommitGeometry(geometry);
  rtcAttachGeometry(e.scene, geometry);
  rtcReleaseGeometry(geometry);
  rtcCommitScene(e.scene);
  e.build_seconds = ProcessSeconds() - start;
  return e;
}

__attribute__((noinline)) double EmbreeSeconds(const EmbreeScene& e, const std::vector<float>& rays,
                                               std::size_t first, std::size_t count, long* found,
                                               const std::vector<float>* limits = nullptr,
                                               float tnear = 0) {
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  long hit_count = 0;
  const double start = ThreadSeconds();
  for (std::size_t r = first; r < first + count; ++r) {
    RTCRayHit rh;
    rh.ray.org_x = rays[6 * r];
    rh.ray.org_y = rays[6 * r + 1];
    rh.ray.org_z = rays[6 * r + 2];
    rh.ray.dir_x = rays[6 * r + 3];
    rh.ray.dir_y = rays[6 * r + 4];
    rh.ray.dir_z = rays[6 * r + 5];
    rh.ray.tnear = tnear;
    rh.ray.tfar = limits != nullptr ? (*limits)[r] : 1e30f;
    rh.ray.mask = ~0u;
    rh.ray.flags = 0;
    rh.ray.time = 0;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(e.scene, &context, &rh);
    hit_count += rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
  }
  const double seconds = ThreadSeconds() - start;
  *found += hit_count;
  return seconds;
}

// The same through Embree's packet path: rays first.. in packets of eight
// neighbours, all lanes in use (count is a multiple of 8).
__attribute__((noinline)) double Embree8Seconds(const EmbreeScene& e,
                                                const std::vector<float>& rays, std::size_t first,
                                                std::size_t count, long* found) {
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  context.flags = RTC_INTERSECT_CONTEXT_FLAG_COHERENT;
  alignas(32) int valid[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  long hit_count = 0;
  const double start = ThreadSeconds();
  for (std::size_t r0 = first; r0 + 8 <= first + count; r0 += 8) {
    alignas(32) RTCRayHit8 rh;
    for (int k = 0; k < 8; ++k) {
      const float* ray = &rays[6 * (r0 + k)];
      rh.ray.org_x[k] = ray[0];
      rh.ray.org_y[k] = ray[1];
      rh.ray.org_z[k] = ray[2];
      rh.ray.dir_x[k] = ray[3];
      rh.ray.dir_y[k] = ray[4];
      rh.ray.dir_z[k] = ray[5];
      rh.ray.tnear[k] = 0;
      rh.ray.tfar[k] = 1e30f;
      rh.ray.mask[k] = ~0u;
      rh.ray.flags[k] = 0;
      rh.ray.time[k] = 0;
      rh.hit.geomID[k] = RTC_INVALID_GEOMETRY_ID;
    }
    rtcIntersect8(valid, e.scene, &context, &rh);
    for (int k = 0; k < 8; ++k) hit_count += rh.hit.geomID[k] != RTC_INVALID_GEOMETRY_ID;
  }
  const double seconds = ThreadSeconds() - start;
  *found += hit_count;
  return seconds;
}
#endif

// Where the walk of these rays spends its visits, per ray, from the top of the
// domain to the first hit.
TraversalCounts CountVisits(const TraceScene& scene, const std::vector<float>& rays) {
  TraversalCounts counts;
  for (std::size_t r = 0; r < rays.size() / 6; ++r)
    CountedNearestHit(scene, &rays[6 * r], &rays[6 * r + 3], scene.max_length, NO_RECORD, counts);
  return counts;
}

// The tracing structure's bytes per primitive: nodes, packets and the table
// from records to primitives.
double BytesPerPrimitive(const TraceScene& scene) {
  const double bytes = static_cast<double>(scene.packets.size()) * sizeof(CandidatePacket) +
                       static_cast<double>(scene.nodes.size()) * sizeof(BvhNode) +
                       static_cast<double>(scene.primitives.size()) * sizeof(Primitive*);
  return bytes / static_cast<double>(scene.primitives.size());
}

void PrintVisits(const TraversalCounts& counts, std::size_t rays, const TraceScene& scene) {
  std::printf(
      "          %.1f nodes and %.1f packets per ray, %.2f lanes of 4 filled per packet, "
      "%.0f bytes per primitive\n",
      static_cast<double>(counts.nodes) / rays, static_cast<double>(counts.packets) / rays,
      static_cast<double>(counts.filled_lanes) / std::max<std::uint64_t>(counts.packets, 1),
      BytesPerPrimitive(scene));
}

// Rays per second on the 100 000-leaf canopy for a range of the grid sizes a
// specification file may give: the tracing structure does not depend on them.
void SweepResolutions(const std::vector<float>& rays) {
  const std::vector<float> triangles = leaf_canopy::Triangles(100000, 0.02f);
  std::printf("%-14s %12s\n", "grid size", "lumvera r/s");
  for (int across : {20, 50, 100, 200}) {
    LightScene canopy;
    LumveraScene(canopy, triangles, across, across / 2, across);
    const TraceScene& scene = Traced(canopy);
    long hits = 0;
    const double seconds = LumveraSeconds(canopy, scene, rays, 0, rays.size() / 6, &hits);
    char text[32];
    std::snprintf(text, sizeof text, "%dx%dx%d", across, across / 2, across);
    std::printf("%-14s %12.0f\n", text, rays.size() / 6 / seconds);
  }
}

// First hits of the same rays through both tracers, taking turns on slices
// so that a change in the machine's load falls on both alike.
void CompareFirstHits(const char* light, const std::vector<float>& rays, int leaves, float side,
                      const int cells[3]) {
  const std::vector<float> triangles = leaf_canopy::Triangles(leaves, side);
  LightScene canopy;
  LumveraScene(canopy, triangles, cells[0], cells[1], cells[2]);
  const double build_start = ProcessSeconds();
  TraceScene scene;
  MustSucceed(BuildTraceScene(canopy.grid, scene));
  const double build = ProcessSeconds() - build_start;
#ifdef LUMVERA_WITH_EMBREE
  EmbreeScene e = BuildEmbree(triangles);
#endif
  const std::size_t count = rays.size() / 6;
  const std::size_t slice = (count + SLICES - 1) / SLICES;
  long lumvera_hits = 0;
  long embree_hits = 0;
  double lumvera_seconds = 0;
  double embree_seconds = 0;
  // Each slice is traced by both, who goes first alternating: a tracer that
  // follows another on the same rays may find the caches warmer.
  for (std::size_t first = 0, turn = 0; first < count; first += slice, ++turn) {
    const std::size_t n = first + slice <= count ? slice : count - first;
    for (int k = 0; k < 2; ++k) {
      if ((turn + k) % 2 == 0) {
        lumvera_seconds += LumveraSeconds(canopy, scene, rays, first, n, &lumvera_hits);
      } else {
#ifdef LUMVERA_WITH_EMBREE
        embree_seconds += EmbreeSeconds(e, rays, first, n, &embree_hits);
#endif
      }
    }
  }
  char grid_text[32];
  std::snprintf(grid_text, sizeof grid_text, "%dx%dx%d", cells[0], cells[1], cells[2]);
  std::printf("%-9s %7d %5g %-12s %8.2f %12.0f %8ld", light, leaves, side, grid_text, build,
              count / lumvera_seconds, lumvera_hits);
#ifdef LUMVERA_WITH_EMBREE
  std::printf(" %8.2f %12.0f %8ld %6.2f\n", e.build_seconds, count / embree_seconds, embree_hits,
              embree_seconds / lumvera_seconds);
  rtcReleaseScene(e.scene);
  rtcReleaseDevice(e.device);
#else
  (void)embree_seconds;
  (void)embree_hits;
  std::printf(" %8s %12s %8s %6s\n", "-", "-", "-", "-");
#endif
  PrintVisits(CountVisits(scene, rays), count, scene);
}

// The size of the tracing structure of the 100 000-leaf canopy, per
// primitive and per cell entry, and the process's peak resident size.
void ReportMemory() {
  LightScene canopy;
  LumveraScene(canopy, leaf_canopy::Triangles(100000, 0.02f), 100, 50, 100);
  const TraceScene& scene = Traced(canopy);
  const double packets = static_cast<double>(scene.packets.size()) * sizeof(CandidatePacket) +
                         static_cast<double>(scene.nodes.size()) * sizeof(BvhNode);
  const double primitives = static_cast<double>(scene.primitives.size());
  const double bytes = packets + primitives * sizeof(Primitive*);
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("\ntracing structure of 100 000 leaves (%zu triangles): %zu nodes, %zu packets\n",
              scene.primitives.size(), scene.nodes.size(), scene.packets.size());
  std::printf(
      "  %.0f bytes per primitive, %.1f MB in all; peak resident size of this process %.0f MB\n",
      bytes / primitives, bytes / 1e6, usage.ru_maxrss / 1024.0);
}

// Full scattering through Lumvera's own shooting: leaves that reflect 0.35
// and transmit 0.55, no depth limit, Russian roulette; the wall time of one
// run of `rays` vertical rays, for each number of threads.
void Scatter(std::uint32_t rays) {
  LightScene canopy;
  LumveraScene(canopy, leaf_canopy::Triangles(100000, 0.02f), 100, 50, 100);
  FieldSettings& settings = canopy.settings;
  const Grid& grid = canopy.grid;
  for (int side = 0; side < 2; ++side) {
    Material& leaf = settings.material_table[side];
    leaf.reflectance[0] = 0.35f;
    leaf.transmittance[0] = 0.55f;
  }
  settings.source_spectrum[0].intensity = 1;
  settings.maximum_depth = -1;
  settings.roulette_threshold = 0.1f;
  settings.roulette_kill_probability = 0.7f;
  const double area = static_cast<double>(grid.bbox_max[0] - grid.bbox_min[0]) *
                      (grid.bbox_max[2] - grid.bbox_min[2]);
  settings.ray_density = static_cast<float>(rays / area);
  Traced(canopy);  // built once, as a step builds it before its runs
  std::printf("\nfull scattering, 100 000 leaves, %u vertical rays (%d cores)\n", rays,
              static_cast<int>(std::thread::hardware_concurrency()));
  std::printf("%-12s %8s %8s %12s %10s %9s\n", "threads", "wall s", "cpu s", "rays/s", "hits/ray",
              "speed-up");
  double one = 0;
  for (int threads : {-1, 1, 2}) {
    settings.threads = threads;
    SeedScene(canopy, 1);
    canopy.hits = 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ProcessSeconds();
    MustSucceed(ShootFromAbove(canopy));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (threads == 1) one = wall;
    char name[16];
    std::snprintf(name, sizeof name, threads < 0 ? "sequential" : "%d", threads);
    std::printf("%-12s %8.2f %8.2f %12.0f %10.2f %9s\n", name, wall, ProcessSeconds() - cpu,
                rays / wall, static_cast<double>(canopy.hits) / rays,
                threads == 2 ? (std::to_string(one / wall).substr(0, 4) + "x").c_str() : "");
  }
}

// Rays in tiles of eight neighbours on the 100 000 leaves: Lumvera's walk and
// search one ray after another and its search in beams of eight, Embree one
// ray after another and in packets of eight.
void ComparePackets(const char* light, const std::vector<float>& rays) {
  const std::vector<float> triangles = leaf_canopy::Triangles(100000, 0.02f);
  LightScene canopy;
  LumveraScene(canopy, triangles, 100, 50, 100);
  const TraceScene& scene = Traced(canopy);
  const std::size_t count = rays.size() / 6;
  const std::size_t slice = ((count + SLICES - 1) / SLICES + 7) / 8 * 8;
  constexpr int CONTENDERS = 5;
  const char* names[CONTENDERS] = {"lumvera walk, by ray", "lumvera search, by ray",
                                   "lumvera beams of 8", "embree rtcIntersect1",
                                   "embree rtcIntersect8"};
  long hits[CONTENDERS] = {};
  double seconds[CONTENDERS] = {};
  double distances[CONTENDERS] = {};
#ifdef LUMVERA_WITH_EMBREE
  EmbreeScene e = BuildEmbree(triangles);
  const int contenders = CONTENDERS;
#else
  const int contenders = 3;
#endif
  // Each goes first as often as last: the order turns round every slice.
  for (std::size_t first = 0, turn = 0; first < count; first += slice, ++turn) {
    const std::size_t n = first + slice <= count ? slice : count - first;
    for (int k = 0; k < contenders; ++k) {
      const int c = (k + static_cast<int>(turn)) % contenders;
      switch (c) {
        case 0:
          seconds[c] += LumveraSeconds(canopy, scene, rays, first, n, &hits[c]);
          break;
        case 1:
        case 2:
          seconds[c] += SearchSeconds(scene, rays, first, n, c == 2, &hits[c], &distances[c]);
          break;
#ifdef LUMVERA_WITH_EMBREE
        case 3:
          seconds[c] += EmbreeSeconds(e, rays, first, n, &hits[c]);
          break;
        default:
          seconds[c] += Embree8Seconds(e, rays, first, n, &hits[c]);
          break;
#endif
      }
    }
  }
  std::printf("\n%s rays in tiles of 8 neighbours, 100 000 leaves, %zu rays, one thread\n", light,
              count);
  std::printf("%-24s %12s %8s %14s %16s\n", "tracer", "rays/s", "hits", "beams are",
              "sum of distances");
  for (int c = 0; c < contenders; ++c) {
    std::printf("%-24s %12.0f %8ld %13.2fx", names[c], count / seconds[c], hits[c],
                seconds[c] / seconds[2]);
    if (c == 1 || c == 2) std::printf(" %16.6f", distances[c]);
    std::printf("\n");
  }
#ifdef LUMVERA_WITH_EMBREE
  rtcReleaseScene(e.scene);
  rtcReleaseDevice(e.device);
#endif
  PrintVisits(CountVisits(scene, rays), count, scene);
  TraversalCounts beam_counts;
  for (std::size_t r0 = 0; r0 + BEAM_RAYS <= count; r0 += BEAM_RAYS) {
    Nearest out[BEAM_RAYS];
    CountedBeamNearestHits(scene, BeamOfRays(scene, rays, r0), out, beam_counts);
  }
  std::printf("  beams: ");
  PrintVisits(beam_counts, count, scene);
}

// Full scattering as Scatter runs it, sequentially, every search of a segment
// recorded.
void FullScattering(LightScene& canopy, std::uint32_t rays,
                    std::vector<SearchedSegment>* searched) {
  FieldSettings& settings = canopy.settings;
  const Grid& grid = canopy.grid;
  for (int side = 0; side < 2; ++side) {
    Material& leaf = settings.material_table[side];
    leaf.reflectance[0] = 0.35f;
    leaf.transmittance[0] = 0.55f;
  }
  settings.source_spectrum[0].intensity = 1;
  settings.maximum_depth = -1;
  settings.roulette_threshold = 0.1f;
  settings.roulette_kill_probability = 0.7f;
  const double area = static_cast<double>(grid.bbox_max[0] - grid.bbox_min[0]) *
                      (grid.bbox_max[2] - grid.bbox_min[2]);
  settings.ray_density = static_cast<float>(rays / area);
  Traced(canopy);
  settings.threads = -1;
  SeedScene(canopy, 1);
  canopy.hits = 0;
  canopy.sequential_walk.searched = searched;
  MustSucceed(ShootFromAbove(canopy));
  canopy.sequential_walk.searched = nullptr;
}

// The searches of a full-scattering run on the 100 000 leaves, replayed:
// bounce rays start on a leaf inside the canopy and run every way. Lumvera
// searches as the walk did, leaving out the leaf the ray starts on; Embree
// has no such exclusion and starts each search a little way out instead.
void BounceSegments(std::uint32_t rays) {
  const std::vector<float> triangles = leaf_canopy::Triangles(100000, 0.02f);
  LightScene canopy;
  LumveraScene(canopy, triangles, 100, 50, 100);
  std::vector<SearchedSegment> searched;
  FullScattering(canopy, rays, &searched);
  // Only the bounces: the searches that start on a leaf.
  std::vector<float> segments;
  std::vector<float> limits;
  std::vector<std::uint32_t> excluded;
  for (const SearchedSegment& s : searched) {
    if (s.excluded == NO_RECORD) continue;
    segments.insert(segments.end(), s.origin, s.origin + 3);
    segments.insert(segments.end(), s.direction, s.direction + 3);
    limits.push_back(s.limit);
    excluded.push_back(s.excluded);
  }
  const TraceScene& scene = Traced(canopy);
  const std::size_t count = limits.size();
  const std::size_t slice = (count + SLICES - 1) / SLICES;
  long lumvera_hits = 0;
  double lumvera_seconds = 0;
#ifdef LUMVERA_WITH_EMBREE
  EmbreeScene e = BuildEmbree(triangles);
  long embree_hits = 0;
  double embree_seconds = 0;
#endif
  for (std::size_t first = 0, turn = 0; first < count; first += slice, ++turn) {
    const std::size_t n = first + slice <= count ? slice : count - first;
    for (int k = 0; k < 2; ++k) {
      if ((turn + k) % 2 == 0) {
        long found = 0;
        const double start = ThreadSeconds();
        for (std::size_t r = first; r < first + n; ++r)
          found += NearestHit(scene, &segments[6 * r], &segments[6 * r + 3], limits[r], excluded[r])
                       .record != NO_RECORD;
        lumvera_seconds += ThreadSeconds() - start;
        lumvera_hits += found;
      } else {
#ifdef LUMVERA_WITH_EMBREE
        embree_seconds += EmbreeSeconds(e, segments, first, n, &embree_hits, &limits, 1e-5f);
#endif
      }
    }
  }
  std::printf(
      "\nbounce segments of full scattering (%u vertical rays), 100 000 leaves, %zu "
      "searches, one thread\n",
      rays, count);
  std::printf("%-22s %12s %8s %12s\n", "tracer", "searches/s", "hits", "lumvera is");
  std::printf("%-22s %12.0f %8ld\n", "lumvera nearest hit", count / lumvera_seconds, lumvera_hits);
#ifdef LUMVERA_WITH_EMBREE
  std::printf("%-22s %12.0f %8ld %11.2fx\n", "embree rtcIntersect1", count / embree_seconds,
              embree_hits, embree_seconds / lumvera_seconds);
  rtcReleaseScene(e.scene);
  rtcReleaseDevice(e.device);
#endif
  TraversalCounts counts;
  for (std::size_t r = 0; r < count; ++r)
    CountedNearestHit(scene, &segments[6 * r], &segments[6 * r + 3], limits[r], excluded[r],
                      counts);
  PrintVisits(counts, count, scene);
}

// The peak resident size of a step on the 100 000 leaves at one grid size:
// the scene entered into the grid, the tracing structure built and 100 000
// rays scattered. Run in a process of its own, so the peak is the step's.
void StepMemory(int nx, int ny, int nz) {
  LightScene canopy;
  LumveraScene(canopy, leaf_canopy::Triangles(100000, 0.02f), nx, ny, nz);
  FullScattering(canopy, 100000, nullptr);
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("  grid %dx%dx%d: peak resident size %.1f MB\n", nx, ny, nz,
              usage.ru_maxrss / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--sweep") == 0) {
    SweepResolutions(leaf_canopy::VerticalRays(argc > 2 ? std::atoi(argv[2]) : 200000));
    return 0;
  }
  if (argc > 4 && std::strcmp(argv[1], "--memory") == 0) {
    StepMemory(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--bounces") == 0) {
    BounceSegments(argc > 2 ? static_cast<std::uint32_t>(std::atol(argv[2])) : 100000);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--packets") == 0) {
    const int count = argc > 2 ? std::atoi(argv[2]) : 300000;
    ComparePackets("vertical", leaf_canopy::TiledVerticalRays(count));
    ComparePackets("sun 30", leaf_canopy::TiledSunRays(count, 30));
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--scatter") == 0) {
    Scatter(argc > 2 ? static_cast<std::uint32_t>(std::atol(argv[2])) : 1000000);
    return 0;
  }
  // --first-hits N: the 100 000-leaf canopy alone, under vertical rays and the
  // sun, N rays each: a quick look at the ratio while the tracer changes.
  if (argc > 1 && std::strcmp(argv[1], "--first-hits") == 0) {
    const int count = argc > 2 ? std::atoi(argv[2]) : 300000;
    const int cells[3] = {100, 50, 100};
    CompareFirstHits("vertical", leaf_canopy::VerticalRays(count), 100000, 0.02f, cells);
    CompareFirstHits("sun 30", leaf_canopy::SunRays(count, 30), 100000, 0.02f, cells);
    return 0;
  }
  // --quick: a tenth of the rays, for a look rather than a figure.
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int ray_count = quick ? 100000 : 1000000;
  struct Case {
    int leaves;
    float side;
    int cells[3];
  };
  const Case cases[] = {
      {10000, 0.05f, {50, 25, 50}},     {100000, 0.02f, {25, 12, 25}},
      {100000, 0.02f, {50, 25, 50}},    {100000, 0.02f, {100, 50, 100}},
      {100000, 0.02f, {200, 100, 200}},
  };
  std::printf("first hits, one thread; processor time (build in s, rays per second)\n");
  std::printf("%-9s %7s %5s %-12s %8s %12s %8s %8s %12s %8s %6s\n", "light", "leaves", "side",
              "grid size", "build", "lumvera r/s", "hits", "build", "embree r/s", "hits", "ratio");
  const std::vector<float> vertical = leaf_canopy::VerticalRays(ray_count);
  const std::vector<float> sun = leaf_canopy::SunRays(ray_count, 30);
  for (const Case& c : cases) CompareFirstHits("vertical", vertical, c.leaves, c.side, c.cells);
  for (const Case& c : {cases[0], cases[3]})
    CompareFirstHits("sun 30", sun, c.leaves, c.side, c.cells);
  ComparePackets("vertical", leaf_canopy::TiledVerticalRays(ray_count));
  ComparePackets("sun 30", leaf_canopy::TiledSunRays(ray_count, 30));
  BounceSegments(quick ? 20000 : 100000);
  ReportMemory();
  std::printf("\nthe peak resident size of a step (100 000 leaves, 100 000 rays scattered)\n");
  std::fflush(stdout);
  for (const char* size : {"25 12 25", "200 100 200"}) {
    const std::string command = std::string(argv[0]) + " --memory " + size;
    if (std::system(command.c_str()) != 0) std::printf("  %s: failed\n", size);
  }
  Scatter(quick ? 100000 : 1000000);
  return 0;
}
