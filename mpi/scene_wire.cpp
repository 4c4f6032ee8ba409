// A step's scene as bytes and back.
#include "mpi/scene_wire.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <unordered_map>

#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "mpi/byte_wire.h"

namespace lumvera {

namespace {

constexpr const char* BROKEN_STEP = "the step sent to this rank is incomplete.";
constexpr const char* NO_MEMORY = "Not enough memory for the step sent to this rank!";

// Written first, its counts size the later sections: how many entries, sky samples and queries
// follow. The sky fields are zero when the sender has no sky table.
struct StepHeader {
  RunPlace run;
  std::uint32_t seed;
  std::uint64_t entries;
  std::int32_t queries;
  std::int32_t sky_samples_per_row;
  std::int32_t sky_rows;
};

// The grid without its entries: what the rays' start and the structure's
// build read of it.
struct GridShape {
  std::int32_t grid_size[3];
  float domain_size[3];
  float position[3];
  float bbox_min[3];
  float bbox_max[3];
  float sphere_center[3];
  float sphere_radius;
  float max_length;
  double cell_size[3];
  std::int32_t strides[3];
  float half_cell[3];
  bool ready;
};

// A primitive with its materials as entries of the material table.
struct WirePrimitive {
  std::uint8_t type;
  std::uint8_t axis;
  // Only the first 9 floats matter for a triangle (see AddWirePrimitive); all are copied either
  // way.
  float vertices[MAX_PRIMITIVE_FLOATS];
  float normal[3];
  std::int32_t materials[2];  // -1: none
};

// The grid's shape, copied either way: the wire record names its fields as
// the grid does.
template <typename From, typename To>
void CopyShape(const From& from, To& to) {
  // Nine fields have three components and are copied in this loop; the last three are single
  // values. A Grid field not listed here does not travel to the other ranks.
  for (int i = 0; i < 3; ++i) {
    to.grid_size[i] = from.grid_size[i];
    to.domain_size[i] = from.domain_size[i];
    to.position[i] = from.position[i];
    to.bbox_min[i] = from.bbox_min[i];
    to.bbox_max[i] = from.bbox_max[i];
    to.sphere_center[i] = from.sphere_center[i];
    to.cell_size[i] = from.cell_size[i];
    to.strides[i] = from.strides[i];
    to.half_cell[i] = from.half_cell[i];
  }
  to.sphere_radius = from.sphere_radius;
  to.max_length = from.max_length;
  to.ready = from.ready;
}

GridShape ShapeOf(const Grid& grid) {
  GridShape shape = {};
  CopyShape(grid, shape);
  return shape;
}

void SetShape(const GridShape& shape, Grid& grid) { CopyShape(shape, grid); }

// The index is the pointer's distance from the start of the settings' material table, so
// &material_table[1] gives 1 and a null material gives -1. This needs the pointer to lie in that
// table.
std::int32_t MaterialIndex(const FieldSettings& settings, const Material* material) {
  if (material == nullptr) return -1;
  return static_cast<std::int32_t>(material - settings.material_table);
}

WirePrimitive WireOf(const FieldSettings& settings, const Primitive& prim) {
  WirePrimitive wire = {};
  wire.type = prim.type;
  wire.axis = prim.axis;
  for (int i = 0; i < MAX_PRIMITIVE_FLOATS; ++i) wire.vertices[i] = prim.vertices[i];
  for (int i = 0; i < 3; ++i) wire.normal[i] = prim.normal[i];
  for (int k = 0; k < 2; ++k) wire.materials[k] = MaterialIndex(settings, prim.materials[k]);
  return wire;
}

// Stores the primitive as it came: its normal and axis are the sender's, not
// computed again.
Status AddWirePrimitive(LightScene& scene, const WirePrimitive& wire) {
  // A triangle is handed over with its 9 floats, three corners of three coordinates; any other
  // type gets the full array.
  const int floats = wire.type == PRIM_TRIANGLE ? 9 : MAX_PRIMITIVE_FLOATS;
  Status status = AddPrimitive(scene.settings, scene.messages, wire.type, floats,
                               scene.field_primitives, wire.vertices);
  if (!status.ok()) return status;
  Primitive& prim = *LastPrimitive(scene.field_primitives);
  // The type is also taken back from the wire, whatever AddPrimitive set.
  prim.type = wire.type;
  prim.axis = wire.axis;
  for (int i = 0; i < 3; ++i) prim.normal[i] = wire.normal[i];
  for (int k = 0; k < 2; ++k) {
    const std::int32_t m = wire.materials[k];
    // An index at or above MAX_MATERIALS can only come from broken bytes; every negative index
    // means no material.
    if (m >= MAX_MATERIALS) return Failure(StatusCode::INTERNAL, BROKEN_STEP);
    prim.materials[k] = m < 0 ? nullptr : &scene.settings.material_table[m];
  }
  // Entries are appended in wire order, so entry e here is entry e on rank 0; ReadQueries depends
  // on this to turn an index back into a primitive.
  scene.grid.entries.push_back(&prim);
  return {};
}

Status ReadSky(ByteReader& reader, const StepHeader& header, SkyTable& sky) {
  // The previous step's table is freed first, so a step without a sky leaves none behind.
  FreeSkyTable(sky);
  // Rank 0 says what is wrong with the table, or that there is none; the others keep quiet.
  sky.sampling_reported = true;
  sky.lookup_reported = true;
  // PackStepScene writes zero rows when rank 0 has no samples, so nothing follows in the bytes.
  if (header.sky_rows <= 0 || header.sky_samples_per_row <= 0) return {};
  const std::size_t count = static_cast<std::size_t>(header.sky_rows) *
                            static_cast<std::size_t>(header.sky_samples_per_row);
  // The count is checked against the bytes that remain before anything is allocated. Dividing
  // avoids overflowing count * sizeof. For example, 10 rows of 20 samples need 200 *
  // sizeof(SkySample) bytes left.
  if (count > static_cast<std::size_t>(reader.end - reader.at) / sizeof(SkySample))
    return Failure(StatusCode::INTERNAL, BROKEN_STEP);
  sky.samples = new (std::nothrow) SkySample[count];
  if (sky.samples == nullptr) return Failure(StatusCode::OUT_OF_MEMORY, NO_MEMORY);
  sky.rows = header.sky_rows;
  sky.samples_per_row = header.sky_samples_per_row;
  if (!reader.GetBytes(sky.samples, count * sizeof(SkySample)))
    return Failure(StatusCode::INTERNAL, BROKEN_STEP);
  return {};
}

Status ReadQueries(ByteReader& reader, const StepHeader& header, LightScene& scene) {
  // The list is malloc'd, so it is released with free before being replaced.
  std::free(scene.queries.queries);
  scene.queries = QueryList{};
  if (header.queries <= 0) return {};
  const std::size_t count = static_cast<std::size_t>(header.queries);
  if (count > static_cast<std::size_t>(reader.end - reader.at) / sizeof(Query))
    return Failure(StatusCode::INTERNAL, BROKEN_STEP);
  auto* queries = static_cast<Query*>(std::malloc(count * sizeof(Query)));
  if (queries == nullptr) return Failure(StatusCode::OUT_OF_MEMORY, NO_MEMORY);
  scene.queries = QueryList{queries, header.queries, header.queries};
  for (std::size_t q = 0; q < count; ++q) {
    // Each query is followed by its entry's index as a signed 64-bit value.
    std::int64_t entry;
    if (!reader.Get(queries[q]) || !reader.Get(entry))
      return Failure(StatusCode::INTERNAL, BROKEN_STEP);
    // The primitive pointer that came inside the query bytes belongs to rank 0. It is replaced by
    // this rank's entry, or by null for -1 or any index out of range.
    queries[q].primitive =
        entry >= 0 && static_cast<std::uint64_t>(entry) < scene.grid.entries.size()
            ? scene.grid.entries[static_cast<std::size_t>(entry)]
            : nullptr;
  }
  return {};
}

}  // namespace

void PackStepScene(const LightScene& scene, std::vector<char>& out) {
  // The order of the sections is header, settings, grid shape, entries, sky samples, then each
  // query with its entry index. UnpackStepScene reads them in exactly this order.
  out.clear();
  ByteWriter writer{out};
  const Grid& grid = scene.grid;
  const bool sky = scene.sky.samples != nullptr;
  StepHeader header = {scene.run,
                       scene.seed,
                       grid.entries.size(),
                       scene.queries.count,
                       sky ? scene.sky.samples_per_row : 0,
                       sky ? scene.sky.rows : 0};
  writer.Put(header);
  writer.Put(scene.settings);
  writer.Put(ShapeOf(grid));
  // Primitive pointers cannot cross ranks, so each query names its primitive by entry position.
  // With duplicate entries, emplace keeps the first index. A primitive found in no entry is sent
  // as -1.
  std::unordered_map<const Primitive*, std::int64_t> entry_of;
  entry_of.reserve(grid.entries.size());
  for (std::size_t e = 0; e < grid.entries.size(); ++e) {
    writer.Put(WireOf(scene.settings, *grid.entries[e]));
    entry_of.emplace(grid.entries[e], static_cast<std::int64_t>(e));
  }
  if (sky) {
    writer.PutBytes(scene.sky.samples, static_cast<std::size_t>(header.sky_rows) *
                                           static_cast<std::size_t>(header.sky_samples_per_row) *
                                           sizeof(SkySample));
  }
  for (int q = 0; q < scene.queries.count; ++q) {
    const Query& query = scene.queries.queries[q];
    const auto found = entry_of.find(query.primitive);
    writer.Put(query);
    writer.Put(found != entry_of.end() ? found->second : std::int64_t{-1});
  }
}

Status UnpackStepScene(const char* data, std::size_t size, LightScene& scene) {
  ByteReader reader{data, data + size};
  StepHeader header;
  GridShape shape;
  if (!reader.Get(header) || !reader.Get(scene.settings) || !reader.Get(shape))
    return Failure(StatusCode::INTERNAL, BROKEN_STEP);
  // The sender's verbosity is overridden so that only rank 0 prints.
  scene.settings.verbose = 0;
  scene.seed = header.seed;
  scene.run = header.run;
  // Hits start from zero for the step on this rank.
  scene.hits = 0;
  if (!ResetPrimitiveList(scene.field_primitives))
    return Failure(StatusCode::OUT_OF_MEMORY, NO_MEMORY);
  Grid& grid = scene.grid;
  SetShape(shape, grid);
  grid.entries.clear();
  // The generation is raised because the entries are being replaced.
  ++grid.generation;
  // Each entry takes at least one WirePrimitive of the bytes, so a larger count can only be
  // broken. The check comes before the reserve, so a bad header cannot reserve memory that the
  // bytes could never fill.
  if (header.entries > size / sizeof(WirePrimitive))
    return Failure(StatusCode::INTERNAL, BROKEN_STEP);
  grid.entries.reserve(header.entries);
  for (std::uint64_t e = 0; e < header.entries; ++e) {
    WirePrimitive wire;
    if (!reader.Get(wire)) return Failure(StatusCode::INTERNAL, BROKEN_STEP);
    Status status = AddWirePrimitive(scene, wire);
    if (!status.ok()) return status;
  }
  Status status = ReadSky(reader, header, scene.sky);
  if (status.ok()) status = ReadQueries(reader, header, scene);
  // Bytes left over after the queries also mean the step is not the one that was packed.
  if (status.ok() && reader.at != reader.end) status = Failure(StatusCode::INTERNAL, BROKEN_STEP);
  return status;
}

}  // namespace lumvera
