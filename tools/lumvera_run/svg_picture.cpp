// Writing the canopy picture. Faces are projected orthographically along the viewing
// direction and drawn in painter's order; one short path per face keeps a canopy of
// 100 000 faces to a few megabytes.
#include "tools/lumvera_run/svg_picture.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <numeric>

#include "tools/lumvera_run/colour_map.h"

namespace {

constexpr double PICTURE_SIZE = 800;  // the longer side of the drawing, in user units
constexpr double MARGIN = 10;
// The colour bar sits BAR_GAP to the right of the faces, BAR_WIDTH wide, with BAR_LABEL_WIDTH left
// for its labels, and is made of BAR_STEPS bands.
constexpr double BAR_WIDTH = 20;
constexpr double BAR_GAP = 30;
constexpr double BAR_LABEL_WIDTH = 150;
constexpr int BAR_STEPS = 32;

// Screen axes and the direction towards the viewer; y is up in the scene.
struct Projection {
  double right[3];
  double up[3];
  double toward_viewer[3];
};

// toward_viewer is cos(el) times the horizontal (sin az, 0, cos az) plus sin(el) upward, a unit
// vector; up = toward_viewer x right. At azimuth 0 and elevation 0, right is (1, 0, 0) and up is
// (0, 1, 0); at elevation 90, up is (0, 0, -1), so +z points down the picture.
Projection MakeProjection(const PictureView& view) {
  const double az = view.azimuth_degrees * std::numbers::pi / 180;
  const double el = view.elevation_degrees * std::numbers::pi / 180;
  const double horizontal[3] = {std::sin(az), 0, std::cos(az)};
  Projection p{};
  for (int k = 0; k < 3; ++k) p.toward_viewer[k] = std::cos(el) * horizontal[k];
  p.toward_viewer[1] += std::sin(el);
  // right = vertical x horizontal, which does not depend on the elevation.
  p.right[0] = std::cos(az);
  p.right[1] = 0;
  p.right[2] = -std::sin(az);
  const double* d = p.toward_viewer;
  const double* r = p.right;
  p.up[0] = d[1] * r[2] - d[2] * r[1];
  p.up[1] = d[2] * r[0] - d[0] * r[2];
  p.up[2] = d[0] * r[1] - d[1] * r[0];
  return p;
}

double Dot(const double a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A number with one decimal and no trailing ".0": short paths for big canopies.
void AppendNumber(std::string& out, double value) {
  char text[32];
  // Rounds to tenths first: 12.34 gives 123, written "12.3"; 5.02 gives 50, written "5". The sign
  // is written apart, so -0.3 (tenths -3, whose /10 is 0) keeps its minus.
  long tenths = std::lround(value * 10);
  if (tenths % 10 == 0) {
    std::snprintf(text, sizeof text, "%ld", tenths / 10);
  } else {
    std::snprintf(text, sizeof text, "%s%ld.%ld", tenths < 0 ? "-" : "", std::labs(tenths) / 10,
                  std::labs(tenths) % 10);
  }
  out += text;
}

std::string HexColour(Colour c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

std::string EscapeXml(const std::string& text) {
  std::string out;
  // Bytes of 0x80 and above are kept as they are, so multi-byte UTF-8 text passes through.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Control characters cannot stand in XML text.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
    }
  }
  return out;
}

}  // namespace

bool WriteSvgPicture(const std::string& path, const ObjScene& scene, const std::vector<Organ>& organs,
                     const std::vector<double>& value, const std::vector<bool>& answered,
                     const PictureView& view, const std::string& title, std::string& error) {
  const Projection projection = MakeProjection(view);

  // Range of the colour scale over the organs that were answered.
  double low = 0, high = 0;
  // low and high come only from answered organs that have a value; with none, any stays false and
  // both labels read 0.
  bool any = false;
  for (std::size_t o = 0; o < organs.size(); ++o) {
    if (o >= answered.size() || !answered[o] || o >= value.size()) continue;
    low = any ? std::min(low, value[o]) : value[o];
    high = any ? std::max(high, value[o]) : value[o];
    any = true;
  }
  // Organs not answered, or past the end of value or answered, keep this grey.
  std::vector<std::string> organ_fill(organs.size(), "#999999");
  for (std::size_t o = 0; o < organs.size(); ++o) {
    if (o >= answered.size() || !answered[o] || o >= value.size()) continue;
    // Values 0.2 and 0.8 map to t 0 and 1; when every answered value is equal, t is 0.5, the
    // middle colour.
    const double t = high > low ? (value[o] - low) / (high - low) : 0.5;
    organ_fill[o] = HexColour(MapColour(t));
  }

  // Faces to draw, with their organ and depth; farthest first.
  struct Drawn {
    std::size_t face;
    std::size_t organ;
    double depth;
  };
  std::vector<Drawn> drawn;
  double min_x = 0, max_x = 0, min_y = 0, max_y = 0;
  bool first = true;
  // The bounds cover every face of every organ, answered or not, so grey organs fit in the drawing
  // too.
  for (std::size_t o = 0; o < organs.size(); ++o) {
    for (std::size_t f : organs[o].faces) {
      const ObjFace& face = scene.faces[f];
      double depth = 0;
      for (std::uint32_t i = 0; i < face.corner_count; ++i) {
        const float* p = scene.vertices[scene.corners[face.first_corner + i]].xyz;
        const double x = Dot(projection.right, p), y = Dot(projection.up, p);
        depth += Dot(projection.toward_viewer, p);
        min_x = first ? x : std::min(min_x, x);
        max_x = first ? x : std::max(max_x, x);
        min_y = first ? y : std::min(min_y, y);
        max_y = first ? y : std::max(max_y, y);
        first = false;
      }
      // The depth is the mean of the corners' distances toward the viewer; a smaller depth is
      // farther away.
      drawn.push_back({f, o, depth / face.corner_count});
    }
  }
  // Ascending depth draws the farthest face first, so nearer faces paint over it; stable_sort
  // keeps organ and face order among equal depths.
  std::stable_sort(drawn.begin(), drawn.end(),
                   [](const Drawn& a, const Drawn& b) { return a.depth < b.depth; });

  // The floor of 1e-30 keeps scale finite when every corner projects to one point. A unit square
  // seen from above has extent 1 and scale 800, so it spans 800 by 800.
  const double extent = std::max({max_x - min_x, max_y - min_y, 1e-30});
  const double scale = PICTURE_SIZE / extent;
  const double width = (max_x - min_x) * scale, height = (max_y - min_y) * scale;
  // The bar is at least 200 units tall even for a flat drawing; the extra 20 of height hold the
  // caption written at MARGIN + max(height, bar_height) + 18.
  const double bar_height = std::max(height, 200.0);
  const double total_width = MARGIN + width + BAR_GAP + BAR_WIDTH + BAR_LABEL_WIDTH;
  const double total_height = 2 * MARGIN + std::max(height, bar_height) + 20;

  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    error = "cannot write the picture " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  std::fprintf(out,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
               "viewBox=\"0 0 %.0f %.0f\">\n<title>%s</title>\n"
               "<rect width=\"100%%\" height=\"100%%\" fill=\"#ffffff\"/>\n<g id=\"faces\">\n",
               std::ceil(total_width), std::ceil(total_height), std::ceil(total_width),
               std::ceil(total_height), EscapeXml(title).c_str());
  std::string line;
  for (const Drawn& d : drawn) {
    const ObjFace& face = scene.faces[d.face];
    line = "<path d=\"M";
    // Writes "M x y", then "L" before the second corner and spaces after it, which SVG reads as
    // further line segments; Z closes the face.
    for (std::uint32_t i = 0; i < face.corner_count; ++i) {
      const float* p = scene.vertices[scene.corners[face.first_corner + i]].xyz;
      if (i == 1) line += 'L';
      if (i > 1) line += ' ';
      AppendNumber(line, MARGIN + (Dot(projection.right, p) - min_x) * scale);
      line += ' ';
      // SVG y grows downward, so picture y is measured from max_y and higher points sit nearer the
      // top.
      AppendNumber(line, MARGIN + (max_y - Dot(projection.up, p)) * scale);
    }
    line += "Z\" fill=\"" + organ_fill[d.organ] + "\"/>\n";
    std::fputs(line.c_str(), out);
  }
  std::fprintf(out, "</g>\n<g id=\"colour-bar\">\n");

  // The colour bar: high at the top, low at the bottom.
  const double bar_x = MARGIN + width + BAR_GAP;
  const double step_height = bar_height / BAR_STEPS;
  for (int s = 0; s < BAR_STEPS; ++s) {
    // Each band takes the colour at its middle: band 0 at the top uses t = 1 - 0.5/32, about
    // 0.984, and band 31 at the bottom about 0.016.
    const double t = 1 - (s + 0.5) / BAR_STEPS;
    // Each band is 0.05 taller than its step, so neighbouring bands overlap and no gap shows
    // between them.
    std::fprintf(out, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.0f\" height=\"%.2f\" fill=\"%s\"/>\n",
                 bar_x, MARGIN + s * step_height, BAR_WIDTH, step_height + 0.05,
                 HexColour(MapColour(t)).c_str());
  }
  std::fprintf(out,
               "<text x=\"%.1f\" y=\"%.1f\" font-family=\"sans-serif\" font-size=\"12\">%g</text>\n"
               "<text x=\"%.1f\" y=\"%.1f\" font-family=\"sans-serif\" font-size=\"12\">%g</text>\n"
               "<text x=\"%.1f\" y=\"%.1f\" font-family=\"sans-serif\" font-size=\"12\">"
               "absorbed light per unit area</text>\n</g>\n</svg>\n",
               bar_x + BAR_WIDTH + 5, MARGIN + 10, any ? high : 0.0, bar_x + BAR_WIDTH + 5,
               MARGIN + bar_height, any ? low : 0.0, MARGIN, MARGIN + std::max(height, bar_height) + 18);
  // fclose runs even after a stream error, and either failure makes the write fail.
  bool failed = std::ferror(out) != 0;
  failed = std::fclose(out) != 0 || failed;
  if (failed) {
    error = "cannot write the picture " + path;
    return false;
  }
  return true;
}
