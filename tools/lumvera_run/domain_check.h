// The domain around the scene: whether every organ and obstacle lies inside the domain
// of the specification file, the domain that would hold them all, and the domain and
// grid lumvera-run chooses when the file gives none.
#pragma once

struct LightSpecification;

#include <cstddef>
#include <string>
#include <vector>

#include "tools/lumvera_run/obj_reader.h"
#include "tools/lumvera_run/scene_modules.h"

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

// The box of the corners of every face of the scene.
Box SceneBox(const ObjScene& scene);

// Reads the obstacles of a primitive file as Lumvera will, and gives the box of each.
// False with a message when the file cannot be read.
bool ReadObstacleBoxes(const std::string& path, std::vector<Box>& boxes, std::string& error);

// The first organ (in scene order), then the first obstacle, with a corner outside the
// domain: "organ 'leaf3' sticks out of the domain at (x, y, z)". Empty when all fit.
std::string FirstOutside(const ObjScene& scene, const std::vector<Organ>& organs,
                         const std::string& obstacle_file, const std::vector<Box>& obstacles,
                         const Domain& domain);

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
