// The ray walk: a three-dimensional digital differential analyser over the
// voxel grid that finds the nearest surface of each ray segment.
#include "light/trace_ray.h"

#include <cmath>
#include <cstdio>

#include "geometry/candidate_packet.h"
#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "geometry/trace_grid.h"
#include "light/scatter.h"
#include "light/sky.h"
#include "light/walk_context.h"
#include "model/message.h"

namespace {

// Per-segment state of the walk: where the ray is and how far it is to the
// next cell face on each axis.
struct Walk {
  std::int32_t node[3];
  std::int32_t cell;
  std::int32_t cstep[3];
  double smallest[3];
  double smallest_step[3];
};

// The cell of the origin; false when the origin lies outside the grid.
bool LocateOrigin(const TraceGrid& grid, const Ray& ray, Walk& walk) {
  if (!grid.has_cells) return false;
  walk.cell = 0;
  for (int i = 0; i < 3; ++i) {
    // A grid without extent on an axis holds no ray.
    if (!(grid.cell_size[i] > 0)) return false;
    double f = std::floor((static_cast<double>(ray.pt[i]) - grid.position[i]) / grid.cell_size[i]);
    // Compared as a double first, so that no out-of-range value is converted.
    if (!(f >= 0 && f < grid.size[i])) return false;
    walk.node[i] = static_cast<std::int32_t>(f);
    walk.cell += walk.node[i] * grid.strides[i];
  }
  return true;
}

// Distances from the segment's origin to the next face of the current cell.
void SetUpFaces(const TraceGrid& grid, const Ray& ray, float mindist, Walk& walk) {
  for (int i = 0; i < 3; ++i) {
    const double dir = ray.dir[i];
    walk.cstep[i] = dir < 0 ? -grid.strides[i] : grid.strides[i];
    const double centre = grid.position[i] + (walk.node[i] + 0.5) * grid.cell_size[i];
    const double h = grid.half_cell[i];
    if (dir > PARALLEL_LIMIT) {
      walk.smallest[i] = (centre + h - ray.pt[i]) / dir;
      walk.smallest_step[i] = 2 * h / dir;
    } else if (dir < -PARALLEL_LIMIT) {
      walk.smallest[i] = (centre - h - ray.pt[i]) / dir;
      walk.smallest_step[i] = -2 * h / dir;
    } else {
      walk.smallest[i] = mindist;
      walk.smallest_step[i] = 0;
    }
  }
}

// The axis whose face comes first; on equal distances the higher axis.
int NearestFace(const Walk& walk) {
  int a = 2;
  if (walk.smallest[1] < walk.smallest[a]) a = 1;
  if (walk.smallest[0] < walk.smallest[a]) a = 0;
  return a;
}

// The weights a ray carries in the samples it is scored for.
int CarriedSamples() { return field_settings.one_ray_per_spectrum ? SpectrumSampleCount() : 1; }

// Ends a ray inside the grid. A ray from an object scores only the sky it
// reaches, so one that ends inside (absorbed, out of depth or search length)
// brings back nothing.
std::int32_t EndOfRay(Ray& ray, std::int32_t result) {
  if (field_settings.verbose == 2) LumveraMessage("end of ray.\n");
  if (!field_settings.rays_from_objects) return result;
  for (int s = 0; s < CarriedSamples(); ++s) ray.ray_spectrum[s] = 0;
  return 0;
}

// The cell index past the face the ray leaves through is given in the
// grid's own cells, the ones the specification file set.
void ReportObjectOutside(const TraceGrid& grid, std::int32_t depth, int a, const Walk& walk,
                         float mindist, const float pt[3], const float dir[3]) {
  const std::int32_t outside = walk.node[a] < 0 ? -1 : grid.grid_size[a];
  LumveraMessage("maybe an object sticks out of the grid!\n");
  std::fprintf(stderr, "  depth=%d, ind=%d, node[ind]=%d, smallest[0]=%f, mindist=%f\n", depth, a,
               outside, walk.smallest[0], static_cast<double>(mindist));
  std::fprintf(stderr, "  pt=(%g,%g,%g)\n", pt[0], pt[1], pt[2]);
  std::fprintf(stderr, "  dir=(%g,%g,%g)\n", dir[0], dir[1], dir[2]);
}

// A ray from an object that leaves the grid brings back the sky it looks at.
void PickUpSky(Ray& ray) {
  const float sky = LookupSky(ray.dir);
  for (int s = 0; s < CarriedSamples(); ++s) ray.ray_spectrum[s] *= sky;
}

// The walk that TraceRay(grid, ray) and the unsplit shooting modes share.
WalkContext sequential_walk = {};

}  // namespace

namespace {

// How the search of one segment ended.
enum class SegmentEnd {
  IN_GRID,   // at the nearest hit, or with the search length used up
  LEFT_GRID  // through a face that does not wrap; `nearest` lies beyond it
};

struct Segment {
  SegmentEnd end;
  std::uint32_t nearest;  // the record struck, or NO_RECORD
  float distance;         // to the nearest hit, or what is left of the search length
  float normal[3];        // the struck primitive's, as stored
  int axis;               // the axis of the face the ray left through
};

// The nearest hit of one segment, from the walk's current cell on. This is
// the program's inner loop: one pass per cell crossed, without allocation.
// A wrap in a periodic canopy moves the ray's origin.
Segment SearchSegment(const TraceGrid& grid, WalkContext& context, Ray& ray, Walk& walk,
                      std::uint32_t last_hit) {
  const bool periodic = field_settings.periodic_canopy;
  const std::uint32_t* const offsets = grid.offsets.data();
  const std::uint32_t* const items = grid.items.data();
  const PacketBounds* const bounds = grid.bounds.data();
  const PacketPlanes* const planes = grid.planes.data();
  const PacketOutlines* const outlines = grid.outlines.data();
  std::uint32_t* const tested = context.tested.data();

  Segment found = {SegmentEnd::IN_GRID, NO_RECORD, 0.0f, {0, 0, 0}, 0};
  float mindist =
      periodic ? PeriodicSearchLength(grid.position[1], grid.domain_size[1], grid.max_length, ray)
               : grid.max_length;
  NextSegment(context);
  SetUpFaces(grid, ray, mindist, walk);
  std::int32_t nearest_cell = -1;
  PacketRay lanes_ray = MakePacketRay(ray.pt, ray.dir);
  SlabRay slab_ray = MakeSlabRay(ray.pt, ray.dir);
  for (;;) {
    const std::uint32_t end = offsets[walk.cell + 1];
    for (std::uint32_t item = offsets[walk.cell]; item < end; ++item) {
      const std::uint32_t k = items[item];
      // A packet listed in several cells is tested once from one origin,
      // unless a lane met the ray in a cell its primitive is not listed in.
      if (tested[k] == context.pass) continue;
      if (!CrossesBounds(slab_ray, mindist, bounds[k])) {
        tested[k] = context.pass;
        continue;
      }
      bool elsewhere = false;
      Float4 t;
      // The lanes were tested against the search distance at the packet's
      // start; in lane order, each is taken as the scalar test would.
      for (unsigned lanes = MeetPacket(lanes_ray, mindist, planes[k], outlines[k], &t); lanes != 0;
           lanes &= lanes - 1) {
        const int lane = __builtin_ctz(lanes);
        const std::uint32_t q = outlines[k].id[lane];
        if (q == last_hit || t[lane] > mindist) continue;
        if (!LaneListedAt(outlines[k], lane, walk.node)) {
          elsewhere = true;
          continue;
        }
        // On equal distances the primitive found first stays the nearest;
        // within one cell that is the one entered last, as the grid's chains
        // list them.
        if (t[lane] < mindist ||
            (t[lane] == mindist && nearest_cell == walk.cell && q > found.nearest)) {
          mindist = t[lane];
          found.nearest = q;
          nearest_cell = walk.cell;
          // Its materials are read once the segment ends.
          __builtin_prefetch(grid.primitives[q]);
          for (int i = 0; i < 3; ++i) found.normal[i] = planes[k].normal[i][lane];
        }
      }
      if (!elsewhere) tested[k] = context.pass;
    }

    const int a = NearestFace(walk);
    // The nearest hit lies before the next face (or just past it): no later
    // cell can hold a nearer one. A parallel axis is chosen only once the
    // search length is used up.
    if (mindist < walk.smallest[a] + SEARCH_TOLERANCE || walk.smallest_step[a] == 0) break;

    bool leaves;
    if (ray.dir[a] > 0) {
      leaves = ++walk.node[a] == grid.size[a];
    } else {
      leaves = --walk.node[a] == -1;
    }
    if (leaves) {
      if (!periodic || a == 1) {
        found.end = SegmentEnd::LEFT_GRID;
        found.axis = a;
        break;
      }
      // Wrap around: shifting the origin by one domain width keeps every
      // distance along the segment valid. A primitive struck before lies a
      // domain width farther on from the new origin, so no nearer.
      const bool upper = walk.node[a] == grid.size[a];
      walk.node[a] = upper ? 0 : grid.size[a] - 1;
      ray.pt[a] += upper ? -grid.domain_size[a] : grid.domain_size[a];
      lanes_ray = MakePacketRay(ray.pt, ray.dir);
      slab_ray = MakeSlabRay(ray.pt, ray.dir);
      NextPass(context);
      walk.cell = walk.node[0] * grid.strides[0] + walk.node[1] * grid.strides[1] +
                  walk.node[2] * grid.strides[2];
    } else {
      walk.cell += walk.cstep[a];
    }
    walk.smallest[a] += walk.smallest_step[a];
    // Fetch the next cell's list while this one is tested.
    const int b = NearestFace(walk);
    const std::int32_t next = walk.node[b] + (ray.dir[b] > 0 ? 1 : -1);
    if (next >= 0 && next < grid.size[b])
      __builtin_prefetch(&items[offsets[walk.cell + walk.cstep[b]]]);
  }
  found.distance = mindist;
  return found;
}

}  // namespace

std::int32_t TraceRay(const TraceGrid& grid, WalkContext& context, Ray& ray) {
  Walk walk;
  if (!LocateOrigin(grid, ray, walk)) {
    // A ray from an object that starts outside the scene has left it already:
    // it brings back the sky of its direction, not its whole weight.
    if (field_settings.rays_from_objects) PickUpSky(ray);
    return 0;
  }
  const bool whole_spectrum = field_settings.one_ray_per_spectrum;
  std::int32_t depth = 1;
  std::uint32_t last_hit = NO_RECORD;  // record of the previous interaction
  std::int32_t result = 0;
  // One segment after another: a spawned ray continues from the cell of its
  // hit, with no recursion.
  for (;;) {
    Segment segment = SearchSegment(grid, context, ray, walk, last_hit);
    if (segment.end == SegmentEnd::LEFT_GRID) {
      if (segment.nearest != NO_RECORD) {
        ReportObjectOutside(grid, depth, segment.axis, walk, segment.distance, ray.pt, ray.dir);
      }
      if (field_settings.rays_from_objects) PickUpSky(ray);
      return result;
    }
    if (segment.nearest == NO_RECORD) {
      if (!field_settings.periodic_canopy) LumveraMessage("internal error 1.\n");
      return EndOfRay(ray, result);
    }
    result = 1;
    last_hit = segment.nearest;
    float absorbed[MAX_SPECTRUM_SAMPLES] = {};
    const StruckSurface surface = {grid.primitives[segment.nearest]->materials, absorbed};
    const std::int32_t goes_on =
        whole_spectrum
            ? ScatterSpectrum(context, ray, depth, segment.distance, segment.normal, surface)
            : ScatterSample(context, ray, depth, segment.distance, segment.normal, surface);
    Absorb(context, segment.nearest, absorbed);
    ++depth;
    if (!goes_on) return EndOfRay(ray, result);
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

bool FirstHit(const TraceGrid& grid, WalkContext& context, const Ray& ray, std::uint32_t* record,
              float* distance) {
  Walk walk;
  Ray moving = ray;
  if (!LocateOrigin(grid, moving, walk)) return false;
  const Segment segment = SearchSegment(grid, context, moving, walk, NO_RECORD);
  if (segment.end != SegmentEnd::IN_GRID || segment.nearest == NO_RECORD) return false;
  *record = segment.nearest;
  *distance = segment.distance;
  return true;
}

WalkContext& SequentialWalk(const TraceGrid& scene) {
  PrepareWalk(sequential_walk, scene, &random_stream);
  sequential_walk.hands_over_early = true;
  return sequential_walk;
}

std::int32_t TraceRay(Grid& grid, Ray& ray) {
  const TraceGrid& scene = CurrentTraceGrid(grid);
  WalkContext& walk = SequentialWalk(scene);
  const std::int32_t result = TraceRay(scene, walk, ray);
  FlushWalk(walk, scene);
  return result;
}
