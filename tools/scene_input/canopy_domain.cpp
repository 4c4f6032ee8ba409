// Checking and choosing the domain around an OBJ canopy and its obstacles. Rays walk only
// inside the domain, so a leaf that sticks out gets too little light, and Lumvera says
// no more than "maybe an object sticks out of the grid!" for each ray that finds out.
#include "tools/scene_input/canopy_domain.h"

#include "specification/directive_table.h"
#include "tools/scene_input/obstacle_faces.h"

namespace lumvera {

namespace {

// A keyword counts as given when its entry in directive_lines, found through FindDirective, is
// nonzero.
bool Given(const SpecificationCheck& check, const char* keyword) {
  return check.directive_lines[FindDirective(keyword)] != 0;
}

// A face of n corners fans into n - 2 triangles, and faces of two corners or fewer add none; a
// triangle and a square give 1 + 2 = 3.
std::size_t TriangleCount(const ObjScene& scene) {
  std::size_t triangles = 0;
  for (const ObjFace& face : scene.faces)
    triangles += face.corner_count > 2 ? face.corner_count - 2 : 0;
  return triangles;
}

}  // namespace

// Goes through each face's corner indices into vertices, so a vertex that no face uses does not
// widen the box.
Box SceneBox(const ObjScene& scene) {
  Box box;
  for (const ObjFace& face : scene.faces) {
    for (std::uint32_t k = 0; k < face.corner_count; ++k)
      AddToBox(box, scene.vertices[scene.corners[face.first_corner + k]].xyz);
  }
  return box;
}

// boxes is emptied first, so a failed read leaves it empty rather than holding an earlier call's
// boxes. Each obstacle face gets its own box, so obstacle numbers in FirstOutside's messages count
// faces.
bool ReadObstacleBoxes(const std::string& path, std::vector<Box>& boxes, std::string& error) {
  boxes.clear();
  std::vector<ObstacleFace> faces;
  if (!ReadObstacleFaces(path, faces, error)) return false;
  for (const ObstacleFace& face : faces) {
    Box box;
    for (int k = 0; k < face.corner_count; ++k) AddToBox(box, face.xyz[k]);
    boxes.push_back(box);
  }
  return true;
}

std::string FirstOutside(const ObjScene& scene, const std::vector<Organ>& organs,
                         const std::string& obstacle_file, const std::vector<Box>& obstacles,
                         const Domain& domain, bool wrapped_sides) {
  // Organs are checked before obstacles, and only the first corner found outside is reported.
  for (const Organ& organ : organs) {
    for (std::size_t f : organ.faces) {
      const ObjFace& face = scene.faces[f];
      for (std::uint32_t k = 0; k < face.corner_count; ++k) {
        const float* xyz = scene.vertices[scene.corners[face.first_corner + k]].xyz;
        const double point[3] = {xyz[0], xyz[1], xyz[2]};
        // With wrapped sides only y, index 1, is compared with the domain's bottom and top, so an
        // organ may cross the x and z sides.
        const bool inside = wrapped_sides ? point[1] >= domain.position[1] &&
                                                point[1] <= domain.position[1] + domain.size[1]
                                          : InsideDomain(domain, point);
        if (!inside)
          return "organ '" + organ.name + "' sticks out of the domain at " + PointText(point);
      }
    }
  }
  for (std::size_t i = 0; i < obstacles.size(); ++i) {
    // The low and high corners of an obstacle's box bound every corner of its face, so testing
    // these two is enough.
    for (const double* corner : {obstacles[i].low, obstacles[i].high}) {
      if (!InsideDomain(domain, corner))
        return "obstacle " + std::to_string(i + 1) + " of " + obstacle_file +
               " sticks out of the domain at " + PointText(corner);
    }
  }
  return "";
}

bool FitDomainToScene(const std::string& scene_path, LightSpecification& spec,
                      const ObjScene& scene, const std::vector<Organ>& organs, bool in_process,
                      std::string& appended, std::vector<std::string>& messages) {
  const SpecificationCheck& check = spec.check;
  std::vector<Box> obstacles;
  std::string error;
  // An unreadable obstacle file stops the fit before any domain is looked at, with the reader's
  // message as the only one.
  if (!check.obstacles.empty() && !ReadObstacleBoxes(check.obstacles, obstacles, error)) {
    messages.push_back(error);
    return false;
  }
  // everything joins the canopy's box with every obstacle's; it is used both to choose a domain
  // and to suggest one that holds all.
  Box everything = SceneBox(scene);
  for (const Box& box : obstacles) AddToBox(everything, box);
  const Domain domain = DomainFromSpecification(spec);

  // Giving either "domain size" or "position" means the file's domain is checked, not replaced.
  if (!Given(check, "domain size") && !Given(check, "position")) {
    Domain derived = DerivedDomain(everything, TriangleCount(scene));
    const bool grid_given = Given(check, "grid size");
    // A given grid keeps the file's cell counts, so appended leaves out a grid size line that
    // would repeat it.
    if (grid_given) {
      for (int c = 0; c < 3; ++c) derived.cells[c] = domain.cells[c];
    }
    appended = DomainSizeText(derived) + "\n" + PositionText(derived) + "\n";
    if (!grid_given) appended += GridSizeText(derived) + "\n";
    // spec takes the chosen domain as well, so later use of spec sees what appended gives Lumvera.
    for (int c = 0; c < 3; ++c) {
      spec.domain_size[c] = derived.size[c];
      spec.position[c] = derived.position[c];
      spec.grid_size[c] = derived.cells[c];
    }
    messages.push_back("the specification file gives no domain; around " + scene_path +
                       (obstacles.empty() ? "" : " and its obstacles") + " lumvera-run uses " +
                       DomainSizeText(derived) + ", " + PositionText(derived) +
                       (grid_given ? "" : " and " + GridSizeText(derived)));
    return true;
  }

  const bool periodic = spec.settings.periodic_canopy;
  const std::string outside =
      FirstOutside(scene, organs, check.obstacles, obstacles, domain, periodic && in_process);
  if (outside.empty()) return true;
  // A larger domain would change the canopy's period: say why the field refuses instead.
  if (periodic && FirstOutside(scene, organs, check.obstacles, obstacles, domain, true).empty()) {
    messages.push_back(outside +
                       "; the field program does not cut faces at a periodic canopy's sides "
                       "as lumvera-run does when it lights in-process");
    return false;
  }
  // Otherwise the message suggests a domain that holds everything, found by HoldingDomain from the
  // file's domain and the joined box.
  const Domain holding = HoldingDomain(domain, everything);
  messages.push_back(outside + "; " + DomainSizeText(holding) + " and " + PositionText(holding) +
                     " would hold everything");
  return false;
}

}  // namespace lumvera
