// Writing the canopy picture. Faces are projected orthographically along the viewing
// direction and drawn in painter's order; one short path per face keeps a canopy of
// 100 000 faces to a few megabytes.
#include "tools/reports/svg_picture.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "tools/reports/colour_map.h"
#include "tools/reports/nice_numbers.h"
#include "tools/reports/picture_colours.h"
#include "tools/reports/picture_legend.h"
#include "tools/reports/title_lines.h"

namespace lumvera {

namespace {

constexpr double PICTURE_SIZE = 800;  // the longer side of the drawing, in user units
constexpr double MARGIN = 10;
constexpr double TITLE_HEIGHT = 26;  // one line; each more adds TITLE_LINE
constexpr double TITLE_LINE = 18;
constexpr double CAPTION_LINE = 15;
constexpr int TITLE_MOST_LINES = 3;
constexpr double FOOTER_HEIGHT = 70;
constexpr double SUN_RADIUS = 36;
constexpr double SUN_FOOTER_HEIGHT =
    132;  // the inset beside the scale bar, its letters, the caption
constexpr double BAR_GAP = 30;
constexpr double BAR_SPACE = 90;  // the bar and its labels
constexpr double MIN_BAR_HEIGHT = 200;
// Obstacles are drawn this far (a share of the canopy's extent) beyond the canopy.
constexpr double OBSTACLE_REACH = 0.25;

// Screen axes and the direction towards the viewer; y is up in the scene.
struct Projection {
  double right[3];
  double up[3];
  double toward_viewer[3];
};

Projection MakeProjection(const PictureView& view) {
  const double az = view.azimuth_degrees * std::numbers::pi / 180;
  const double el = view.elevation_degrees * std::numbers::pi / 180;
  // East is north x up; the viewer looks along `ahead` on the level.
  const double* n = view.north;
  const double east[3] = {-n[2], 0, n[0]};
  double ahead[3];
  for (int k = 0; k < 3; ++k) ahead[k] = std::cos(az) * n[k] + std::sin(az) * east[k];
  Projection p{};
  for (int k = 0; k < 3; ++k) p.toward_viewer[k] = -std::cos(el) * ahead[k];
  p.toward_viewer[1] += std::sin(el);
  // right = ahead x vertical, which does not depend on the elevation.
  p.right[0] = -ahead[2];
  p.right[1] = 0;
  p.right[2] = ahead[0];
  const double* d = p.toward_viewer;
  const double* r = p.right;
  p.up[0] = d[1] * r[2] - d[2] * r[1];
  p.up[1] = d[2] * r[0] - d[0] * r[2];
  p.up[2] = d[0] * r[1] - d[1] * r[0];
  return p;
}

template <typename T>
double Dot(const double a[3], const T b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

std::string HexColour(Colour c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

struct Extent {
  double low[2] = {0, 0};
  double high[2] = {0, 0};
  bool empty = true;
  void Add(double x, double y) {
    low[0] = empty ? x : std::min(low[0], x);
    high[0] = empty ? x : std::max(high[0], x);
    low[1] = empty ? y : std::min(low[1], y);
    high[1] = empty ? y : std::max(high[1], y);
    empty = false;
  }
};

// A face to draw: its corners in the scene (obstacles) or its index (leaves), its
// fill and its depth.
struct Drawn {
  const float* corners[4];
  std::size_t face;
  bool obstacle;
  std::string fill;
  double depth;
};

// Obstacles in greys by how level they lie: the ground lighter than the walls, so
// that their edges show.
std::string ObstacleGrey(const ObstacleFace& face) {
  double u[3], v[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = static_cast<double>(face.xyz[1][k]) - face.xyz[0][k];
    v[k] = static_cast<double>(face.xyz[2][k]) - face.xyz[0][k];
  }
  const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                       u[0] * v[1] - u[1] * v[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const double level = length > 0 ? std::fabs(n[1]) / length : 1;
  const int grey = static_cast<int>(std::lround(196 + 40 * level));
  return HexColour(Colour{static_cast<unsigned char>(grey), static_cast<unsigned char>(grey),
                          static_cast<unsigned char>(grey)});
}

// A number with one decimal and no trailing ".0": short paths for big canopies.
void AppendNumber(std::string& out, double value) {
  char text[32];
  long tenths = std::lround(value * 10);
  if (tenths % 10 == 0) {
    std::snprintf(text, sizeof text, "%ld", tenths / 10);
  } else {
    std::snprintf(text, sizeof text, "%s%ld.%ld", tenths < 0 ? "-" : "", std::labs(tenths) / 10,
                  std::labs(tenths) % 10);
  }
  out += text;
}

std::vector<std::string> OrganFills(const Picture& picture, const Ticks& ticks) {
  std::vector<std::string> fills;
  for (std::size_t o = 0; o < picture.organs->size(); ++o)
    fills.push_back(HexColour(OrganColour(picture, ticks, o)));
  return fills;
}

// Painter's order: the farther face first.
bool Farther(const Drawn& a, const Drawn& b) { return a.depth < b.depth; }

// The leaves' faces back to front; leaves gets their extent on the screen.
std::vector<Drawn> LeavesBackToFront(const Picture& picture, const Projection& projection,
                                     const std::vector<std::string>& fills, Extent& leaves) {
  const ObjScene& scene = *picture.scene;
  std::vector<Drawn> drawn;
  for (std::size_t o = 0; o < picture.organs->size(); ++o) {
    for (std::size_t f : (*picture.organs)[o].faces) {
      const ObjFace& face = scene.faces[f];
      double depth = 0;
      for (std::uint32_t i = 0; i < face.corner_count; ++i) {
        const float* p = scene.vertices[scene.corners[face.first_corner + i]].xyz;
        leaves.Add(Dot(projection.right, p), Dot(projection.up, p));
        depth += Dot(projection.toward_viewer, p);
      }
      drawn.push_back({{}, f, false, fills[o], depth / face.corner_count});
    }
  }
  std::stable_sort(drawn.begin(), drawn.end(), Farther);
  return drawn;
}

// The obstacles' faces back to front. They widen the leaves' extent into all, by a
// little at most: beyond that they are cut at the drawing's edge.
std::vector<Drawn> ObstaclesBackToFront(const Picture& picture, const Projection& projection,
                                        const Extent& leaves, Extent& all) {
  const double reach =
      OBSTACLE_REACH * std::max(leaves.high[0] - leaves.low[0], leaves.high[1] - leaves.low[1]);
  all = leaves;
  std::vector<Drawn> obstacles;
  for (const ObstacleFace& face : picture.obstacles) {
    Drawn d{{}, 0, true, ObstacleGrey(face), 0};
    for (int c = 0; c < face.corner_count; ++c) {
      d.corners[c] = face.xyz[c];
      const double x = Dot(projection.right, face.xyz[c]), y = Dot(projection.up, face.xyz[c]);
      all.Add(std::clamp(x, leaves.low[0] - reach, leaves.high[0] + reach),
              std::clamp(y, leaves.low[1] - reach, leaves.high[1] + reach));
      d.depth += Dot(projection.toward_viewer, face.xyz[c]) / face.corner_count;
    }
    obstacles.push_back(d);
  }
  std::stable_sort(obstacles.begin(), obstacles.end(), Farther);
  return obstacles;
}

// Where everything goes on the page, in user units.
struct Layout {
  double min_x = 0, max_y = 0;   // the scene's corner at the drawing's top left
  double scale_factor = 1;       // user units per scene unit
  double width = 0, height = 0;  // the drawing
  double bar_height = 0;
  double total_width = 0, total_height = 0;
  double top = 0;          // the drawing's top edge, under the title
  double body_bottom = 0;  // under the drawing and the colour bar
  double caption_extra = 0;
  bool sun = false;
  std::vector<std::string> title_lines;
  std::vector<std::string> caption_lines;
};

Layout MakeLayout(const Picture& picture, const Extent& all) {
  Layout l;
  l.min_x = all.low[0];
  l.max_y = all.high[1];
  const double extent = std::max({all.high[0] - all.low[0], all.high[1] - all.low[1], 1e-30});
  l.scale_factor = PICTURE_SIZE / extent;
  l.width = (all.high[0] - all.low[0]) * l.scale_factor;
  l.height = (all.high[1] - all.low[1]) * l.scale_factor;
  l.bar_height = std::max(l.height, MIN_BAR_HEIGHT);
  l.total_width = std::max(MARGIN + l.width + BAR_GAP + BAR_SPACE, 520.0);
  l.title_lines = TitleLines(picture.title, l.total_width - 2 * MARGIN, 14, TITLE_MOST_LINES);
  l.top = MARGIN + TITLE_HEIGHT + TITLE_LINE * (std::max<std::size_t>(l.title_lines.size(), 1) - 1);
  l.body_bottom = l.top + std::max(l.height, l.bar_height);
  l.sun = !picture.sun_path.empty();
  // The caption too stays inside, on more lines below the legend when it must.
  l.caption_lines = TitleLines(picture.caption, l.total_width - 2 * MARGIN, 12, 3);
  l.caption_extra = CAPTION_LINE * (std::max<std::size_t>(l.caption_lines.size(), 1) - 1);
  l.total_height = l.body_bottom + (l.sun ? SUN_FOOTER_HEIGHT : FOOTER_HEIGHT) + l.caption_extra;
  return l;
}

// The XML prologue, the white page, the title lines and the drawing's clip.
void WriteHeader(std::FILE* out, const Picture& picture, const Layout& layout) {
  const std::string title = EscapeXml(picture.title);
  std::fprintf(out,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
               "viewBox=\"0 0 %.0f %.0f\">\n<title>%s</title>\n"
               "<rect width=\"100%%\" height=\"100%%\" fill=\"#ffffff\"/>\n",
               std::ceil(layout.total_width), std::ceil(layout.total_height),
               std::ceil(layout.total_width), std::ceil(layout.total_height), title.c_str());
  for (std::size_t i = 0; i < layout.title_lines.size(); ++i)
    std::fprintf(
        out, "<text x=\"%.0f\" y=\"%.0f\" font-family=\"sans-serif\" font-size=\"14\">%s</text>\n",
        MARGIN, MARGIN + 16 + TITLE_LINE * i, EscapeXml(layout.title_lines[i]).c_str());
  std::fprintf(out,
               "<clipPath id=\"drawing\"><rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" "
               "height=\"%.1f\"/></clipPath>\n",
               MARGIN, layout.top, layout.width, layout.height);
}

// One face as a path; line is a buffer kept between faces.
void WriteFace(std::FILE* out, const Drawn& d, const ObjScene& scene, const Projection& projection,
               const Layout& layout, std::string& line) {
  const int corners = d.obstacle ? 0 : static_cast<int>(scene.faces[d.face].corner_count);
  const int count = d.obstacle ? 4 : corners;
  line = "<path d=\"M";
  int written = 0;
  for (int i = 0; i < count; ++i) {
    const float* p = d.obstacle
                         ? d.corners[i]
                         : scene.vertices[scene.corners[scene.faces[d.face].first_corner + i]].xyz;
    if (p == nullptr) break;  // a triangle among the obstacles
    if (written == 1) line += 'L';
    if (written > 1) line += ' ';
    AppendNumber(line, MARGIN + (Dot(projection.right, p) - layout.min_x) * layout.scale_factor);
    line += ' ';
    AppendNumber(line, layout.top + (layout.max_y - Dot(projection.up, p)) * layout.scale_factor);
    ++written;
  }
  line += "Z\" fill=\"" + d.fill + "\"/>\n";
  std::fputs(line.c_str(), out);
}

// The obstacles in grey, then the leaves over them.
void WriteFaces(std::FILE* out, const std::vector<Drawn>& obstacles,
                const std::vector<Drawn>& leaves, const ObjScene& scene,
                const Projection& projection, const Layout& layout) {
  std::string line;
  std::fprintf(out,
               "<g id=\"obstacles\" clip-path=\"url(#drawing)\" stroke=\"#a0a0a0\" "
               "stroke-width=\"0.6\" stroke-linejoin=\"round\">\n");
  for (const Drawn& d : obstacles) WriteFace(out, d, scene, projection, layout, line);
  std::fprintf(out,
               "</g>\n<g id=\"faces\" clip-path=\"url(#drawing)\" stroke=\"#000000\" "
               "stroke-opacity=\"0.45\" "
               "stroke-width=\"0.4\" stroke-linejoin=\"round\">\n");
  for (const Drawn& d : leaves) WriteFace(out, d, scene, projection, layout, line);
  std::fprintf(out, "</g>\n");
}

// The colour bar beside the drawing; the scale bar, the sun's path and the north arrow
// under it.
void WriteLegend(std::FILE* out, const Picture& picture, const PictureView& view,
                 const Projection& projection, const Ticks& ticks, const Layout& layout) {
  const double bar_x = MARGIN + layout.width + BAR_GAP;
  std::fputs(
      ColourBarSvg(bar_x, layout.top, layout.top + layout.bar_height, ticks, picture.unit).c_str(),
      out);
  const double footer = layout.body_bottom + 24;
  std::fputs(ScaleBarSvg(MARGIN + 5, footer, std::max(layout.width / 3, 60.0), layout.scale_factor,
                         picture.metres_per_unit)
                 .c_str(),
             out);
  if (layout.sun)
    std::fputs(SunPathSvg(bar_x + BAR_SPACE / 2, layout.body_bottom + 22 + SUN_RADIUS, SUN_RADIUS,
                          picture.sun_path)
                   .c_str(),
               out);
  const double north_x = Dot(projection.right, view.north),
               north_y = Dot(projection.up, view.north);
  // Low enough that an arrow pointing up keeps its "N" off the drawing.
  std::fputs(NorthArrowSvg(MARGIN + std::max(layout.width, 300.0) - 20, footer + 8, north_x,
                           -north_y, Dot(projection.toward_viewer, view.north) > 0)
                 .c_str(),
             out);
}

void WriteCaption(std::FILE* out, const Layout& layout) {
  for (std::size_t i = 0; i < layout.caption_lines.size(); ++i)
    std::fprintf(out,
                 "<text x=\"%.0f\" y=\"%.0f\" font-family=\"sans-serif\" "
                 "font-size=\"12\">%s</text>\n",
                 MARGIN, layout.total_height - 12 - layout.caption_extra + CAPTION_LINE * i,
                 EscapeXml(layout.caption_lines[i]).c_str());
}

// Closes the file; false with a message when anything written to it was lost.
bool CloseSvg(std::FILE* out, const std::string& path, std::string& error) {
  bool failed = std::ferror(out) != 0;
  failed = std::fclose(out) != 0 || failed;
  if (failed) {
    error = "cannot write the picture " + path;
    return false;
  }
  return true;
}

}  // namespace

bool WriteSvgPicture(const std::string& path, const Picture& picture, const PictureView& view,
                     const PictureScale& scale, std::string& error) {
  const Projection projection = MakeProjection(view);
  const Ticks ticks = PictureTicks(picture, scale);
  // The leaves set the drawing's extent; obstacles widen it a little at most.
  Extent leaves;
  const std::vector<Drawn> drawn =
      LeavesBackToFront(picture, projection, OrganFills(picture, ticks), leaves);
  Extent all;
  const std::vector<Drawn> obstacles = ObstaclesBackToFront(picture, projection, leaves, all);
  const Layout layout = MakeLayout(picture, all);

  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    error = "cannot write the picture " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  WriteHeader(out, picture, layout);
  WriteFaces(out, obstacles, drawn, *picture.scene, projection, layout);
  WriteLegend(out, picture, view, projection, ticks, layout);
  WriteCaption(out, layout);
  std::fprintf(out, "</svg>\n");
  return CloseSvg(out, path, error);
}

}  // namespace lumvera
