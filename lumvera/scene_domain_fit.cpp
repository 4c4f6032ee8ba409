// The domain around a library scene, or the check that it holds the scene.
#include "lumvera/scene_domain_fit.h"

#include "geometry/grid.h"
#include "model/message.h"
#include "specification/directive_table.h"
#include "specification/scene_domain.h"

namespace lumvera {

namespace {

// The box of every corner of the organs and of the obstacles.
Box EverythingBox(const std::vector<float>& triangles, const PrimitiveList& obstacles) {
  // Each triangle holds 9 floats, 3 per corner, so stepping by 3 adds every corner's x, y and z; a
  // trailing partial corner is skipped by the i + 2 bound.
  Box box;
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) AddToBox(box, &triangles[i]);
  // Obstacles sit in a linked chain of blocks, and each primitive adds as many corners as
  // PrimitiveCorners reports for it.
  for (const PrimitiveBlock* block = obstacles.first; block != nullptr; block = block->next) {
    for (int i = 0; i < block->count; ++i) {
      const Primitive& prim = block->prims[i];
      for (int k = 0; k < PrimitiveCorners(prim); ++k) AddToBox(box, prim.vertices + 3 * k);
    }
  }
  return box;
}

void UseDomain(const Domain& domain, Grid& grid) {
  for (int c = 0; c < 3; ++c) {
    grid.domain_size[c] = domain.size[c];
    grid.position[c] = domain.position[c];
    grid.grid_size[c] = domain.cells[c];
  }
}

// Whether the point lies between the domain's bottom and top.
bool InsideHeight(const Domain& domain, const double point[3]) {
  // Axis 1 is height; both bounds count as inside.
  const float low = domain.position[1];
  const float high = domain.position[1] + domain.size[1];
  return point[1] >= low && point[1] <= high;
}

}  // namespace

Status FitDomain(const LightSpecification& spec, const std::vector<SceneOrgan>& organs,
                 const std::vector<float>& triangles, LightScene& scene,
                 WrappedTriangles& wrapped) {
  // Cleared first so that every early return leaves no wrapping behind.
  wrapped = {};
  const SpecificationCheck& check = spec.check;
  const auto given = [&](const char* keyword) {
    return check.directive_lines[FindDirective(keyword)] != 0;
  };
  // Taken before the grid is set, so a derived domain and the error message's suggestion both
  // cover organs and obstacles alike.
  const Box everything = EverythingBox(triangles, scene.file_primitives);
  const Domain domain = DomainFromSpecification(spec);
  UseDomain(domain, scene.grid);
  // With neither directive given, the domain is sized around everything from the box and the
  // triangle count, though a given "grid size" still sets its cells.
  if (!given("domain size") && !given("position")) {
    Domain derived = DerivedDomain(everything, triangles.size() / 9);
    if (given("grid size"))
      for (int c = 0; c < 3; ++c) derived.cells[c] = domain.cells[c];
    UseDomain(derived, scene.grid);
    return {};
  }
  // Rays leaving a periodic canopy sideways come back in, but not through
  // its top or bottom.
  const bool periodic = spec.settings.periodic_canopy;
  for (const SceneOrgan& organ : organs) {
    for (std::size_t i = 0; i < organ.triangle_count * 3; ++i) {
      // Corner i of an organ is float (first_triangle*3 + i)*3; for first_triangle 2 and i 0 that
      // is float 18.
      const float* xyz = &triangles[(organ.first_triangle * 3 + i) * 3];
      const double point[3] = {xyz[0], xyz[1], xyz[2]};
      if (periodic ? InsideHeight(domain, point) : InsideDomain(domain, point)) continue;
      const Domain holding = HoldingDomain(domain, everything);
      return Failure(StatusCode::BAD_INPUT,
                     "organ '" + organ.name + "' sticks out of the domain at " + PointText(point) +
                         "; " + DomainSizeText(holding) + " and " + PositionText(holding) +
                         " would hold everything");
    }
  }
  if (!periodic) return {};
  wrapped = WrapTriangles(triangles, domain);
  // With nothing cut or wrapped, the emptied result makes the caller light the triangles as they
  // are, and no warning is told.
  if (wrapped.moved == 0) {
    wrapped = {};
    return {};
  }
  Tell(scene.messages, MessageLevel::WARNING,
       "%zu triangles crossed or lay beyond the sides of the periodic canopy's domain and were "
       "cut at its sides and wrapped into it\n",
       wrapped.moved);
  return {};
}

}  // namespace lumvera
