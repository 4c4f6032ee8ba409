// The domain around a scene: boxes of points, the domain and grid settings of a
// specification, whether a point lies inside, the domain that would hold
// everything, and the domain and grid chosen when a specification gives none.
#pragma once

#include <cstddef>
#include <string>

namespace lumvera {

struct LightSpecification;

// An axis-aligned box; empty until a point is added.
struct Box {
  double low[3] = {0, 0, 0};
  double high[3] = {0, 0, 0};
  bool empty = true;
};

void AddToBox(Box& box, const float point[3]);
void AddToBox(Box& box, const Box& other);

// The domain and grid settings of a specification file.
struct Domain {
  float size[3];
  float position[3];
  int cells[3];
};

// The domain, position and grid size of a specification.
Domain DomainFromSpecification(const LightSpecification& spec);

// Whether the point lies in the domain, its faces included.
bool InsideDomain(const Domain& domain, const double point[3]);

// "(x, y, z)" with seven digits.
std::string PointText(const double point[3]);

// The domain that holds both the given one and everything, with a small margin around
// everything and round numbers; its cells those of the given domain.
Domain HoldingDomain(const Domain& domain, const Box& everything);

// A domain around everything with a margin, and a grid of cells of equal sides, about
// four for each triangle the scene makes.
Domain DerivedDomain(const Box& everything, std::size_t triangles);

// "domain size: 3x1x2.6" and "position: -1.5 -0.05 -1.3" as a specification file has them.
std::string DomainSizeText(const Domain& domain);
std::string PositionText(const Domain& domain);
std::string GridSizeText(const Domain& domain);

}  // namespace lumvera
