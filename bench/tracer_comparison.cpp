// Lumvera's tracer side by side with Embree's rtcIntersect1 (when Embree is
// installed), on the same triangles and the same rays, in one run: first hits
// per second for each and their ratio.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/leaf_canopy.h"
#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "geometry/trace_grid.h"
#include "light/random.h"
#include "light/trace_ray.h"
#include "light/walk_context.h"
#include "model/settings.h"

#ifdef LUMVERA_WITH_EMBREE
#include <embree3/rtcore.h>
#endif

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

void LumveraScene(const std::vector<float>& triangles, int nx, int ny, int nz) {
  field_settings = FieldSettings{};
  field_settings.spectrum_samples = 1;
  field_settings.maximum_depth = 1;
  field_settings.ray_density = 1;
  field_settings.reflectance_model = REFLECTANCE_PARCINOPY;
  field_settings.material_count = 2;
  grid.grid_size[0] = nx;
  grid.grid_size[1] = ny;
  grid.grid_size[2] = nz;
  for (int i = 0; i < 3; ++i) {
    grid.position[i] = 0;
    grid.domain_size[i] = leaf_canopy::DOMAIN_SIZE[i];
  }
  PrepareGrid(grid);
  AllocateGridCells(grid);
  ResetAllPrimitives();
  for (std::size_t t = 0; t + 9 <= triangles.size(); t += 9) {
    AddPrimitive(PRIM_TRIANGLE, 9, field_primitives, &triangles[t]);
    AddToGrid(grid, LastPrimitive(field_primitives));
  }
}

// Rays per second of first hits through Lumvera's walk on the built tracing
// structure, as its shooting modes run it; `found` counts hits.
__attribute__((noinline)) double LumveraSeconds(const TraceGrid& scene, const std::vector<float>& rays, std::size_t first,
                      std::size_t count, long* found) {
  WalkContext& walk = SequentialWalk(scene);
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
  FlushWalk(walk, scene);
  *found += hit_count;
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

__attribute__((noinline)) double EmbreeSeconds(const EmbreeScene& e, const std::vector<float>& rays, std::size_t first,
                     std::size_t count, long* found) {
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
    rh.ray.tnear = 0;
    rh.ray.tfar = 1e30f;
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
#endif

}  // namespace

// Rays per second on the 100 000-leaf canopy with the tracing cells forced to
// each of a range of sizes, beside the size the tracer chooses itself.
void SweepResolutions(const std::vector<float>& rays) {
  const std::vector<float> triangles = leaf_canopy::Triangles(100000, 0.02f);
  LumveraScene(triangles, 100, 50, 100);
  const TraceGrid& chosen = CurrentTraceGrid(grid);
  std::printf("chosen: %dx%dx%d\n", chosen.size[0], chosen.size[1], chosen.size[2]);
  std::printf("%-14s %10s %12s %12s\n", "trace cells", "entries", "packets", "lumvera r/s");
  for (int across : {20, 30, 40, 50, 60, 70, 80, 100, 130, 160}) {
    const std::int32_t size[3] = {across, across / 2, across};
    TraceGrid scene;
    BuildTraceGrid(grid, scene, size);
    long hits = 0;
    const double seconds = LumveraSeconds(scene, rays, 0, rays.size() / 6, &hits);
    char text[32];
    std::snprintf(text, sizeof text, "%dx%dx%d", size[0], size[1], size[2]);
    std::printf("%-14s %10zu %12zu %12.0f\n", text, scene.items.size(), scene.planes.size(),
                rays.size() / 6 / seconds);
  }
  FreeGridCells(grid);
  FreeAllPrimitives();
}

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--sweep") == 0) {
    SweepResolutions(leaf_canopy::VerticalRays(argc > 2 ? std::atoi(argv[2]) : 200000));
    return 0;
  }
  const int ray_count = argc > 1 ? std::atoi(argv[1]) : 1000000;
  struct Case {
    int leaves;
    float side;
    int grid[3];
  };
  const int only = argc > 2 ? std::atoi(argv[2]) : -1;
  const Case cases[] = {
      {10000, 0.05f, {50, 25, 50}},   {100000, 0.02f, {25, 12, 25}},
      {100000, 0.02f, {50, 25, 50}},  {100000, 0.02f, {100, 50, 100}},
      {100000, 0.02f, {200, 100, 200}},
  };
  const std::vector<float> rays = leaf_canopy::VerticalRays(ray_count);
  std::printf("%-8s %-6s %-12s %8s %12s %8s %8s %12s %8s %7s\n", "leaves", "side", "grid",
              "build s", "lumvera r/s", "hits", "build s", "embree r/s", "hits", "ratio");
  int index = -1;
  for (const Case& c : cases) {
    if (++index != only && only >= 0) continue;
    const std::vector<float> triangles = leaf_canopy::Triangles(c.leaves, c.side);
    LumveraScene(triangles, c.grid[0], c.grid[1], c.grid[2]);
    const double build_start = ProcessSeconds();
    TraceGrid scene;
    if (const char* across = std::getenv("TRACE_CELLS")) {
      const std::int32_t size[3] = {std::atoi(across), std::atoi(across) / 2, std::atoi(across)};
      BuildTraceGrid(grid, scene, size);
    } else {
      BuildTraceGrid(grid, scene);
    }
    const double build = ProcessSeconds() - build_start;
#ifdef LUMVERA_WITH_EMBREE
    EmbreeScene e = BuildEmbree(triangles);
#endif
    // The two tracers take turns on slices of the rays, so that a change in
    // the machine's load falls on both alike.
    const std::size_t count = rays.size() / 6;
    const std::size_t slice = (count + SLICES - 1) / SLICES;
    long lumvera_hits = 0;
    long embree_hits = 0;
    double lumvera_seconds = 0;
    double embree_seconds = 0;
    for (std::size_t first = 0; first < count; first += slice) {
      const std::size_t n = first + slice <= count ? slice : count - first;
      lumvera_seconds += LumveraSeconds(scene, rays, first, n, &lumvera_hits);
#ifdef LUMVERA_WITH_EMBREE
      embree_seconds += EmbreeSeconds(e, rays, first, n, &embree_hits);
#endif
    }
    const double lumvera = count / lumvera_seconds;
    char grid_text[32];
    std::snprintf(grid_text, sizeof grid_text, "%dx%dx%d", c.grid[0], c.grid[1], c.grid[2]);
    std::printf("%-8d %-6g %-12s %8.3f %12.0f %8ld", c.leaves, c.side, grid_text, build, lumvera,
                lumvera_hits);
#ifdef LUMVERA_WITH_EMBREE
    const double embree = count / embree_seconds;
    std::printf(" %8.3f %12.0f %8ld %7.2f\n", e.build_seconds, embree, embree_hits, lumvera / embree);
    rtcReleaseScene(e.scene);
    rtcReleaseDevice(e.device);
#else
    (void)embree_seconds;
    (void)embree_hits;
    std::printf(" %8s %12s %8s %7s\n", "-", "-", "-", "-");
#endif
    FreeGridCells(grid);
    FreeAllPrimitives();
  }
  return 0;
}
