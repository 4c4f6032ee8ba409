// Drawing the profile: two panels that share the height axis.
#include "tools/reports/profile_picture.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/reports/nice_numbers.h"
#include "tools/reports/picture_legend.h"
#include "tools/reports/title_lines.h"

namespace lumvera {

namespace {

// The page's width is fixed. Its height comes from MakeFrame and depends on the number of title
// lines.
constexpr double WIDTH = 760;
constexpr double MARGIN = 10;
constexpr double TITLE_FONT = 14;
// Each title line adds 18 units above the plot.
constexpr double TITLE_LINE = 18;
constexpr double PLOT_HEIGHT = 400;
// The two panels' x ranges share the height axis, which sits at AREA_LEFT.
constexpr double AREA_LEFT = 80, AREA_RIGHT = 330;
constexpr double LIGHT_LEFT = 400, LIGHT_RIGHT = 730;
constexpr const char* FONT = "font-family=\"sans-serif\" font-size=\"12\"";
constexpr const char* AREA_FILL = "#6aa84f";
constexpr const char* LIGHT_STROKE = "#c05a00";
constexpr const char* BAND_FILL = "#f2b27a";

// Always passes four doubles. Unused ones are ignored, and text is cut off at 199 characters.
std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0) {
  char text[200];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

// The anchor is "start", "middle" or "end". The text is escaped for XML.
std::string Text(double x, double y, const std::string& text, const char* anchor = "start") {
  return Format("<text x=\"%.1f\" y=\"%.1f\" ", x, y) + FONT + " text-anchor=\"" + anchor + "\">" +
         EscapeXml(text) + "</text>\n";
}

// Maps a panel's values 0..high onto x from left to right.
struct Axis {
  double left, right;
  Ticks ticks;
  // Maps a value linearly onto the panel. With ticks from 0 to 4 over 80..330, value 1 lands at 80
  // + 0.25 × 250 = 142.5. A zero span puts everything at the left edge.
  double At(double value) const {
    const double span = ticks.high - ticks.low;
    return left + (span > 0 ? (value - ticks.low) / span : 0) * (right - left);
  }
};

// Draws the axis line, 5-unit ticks with labels 18 units below, and the panel's label 38 units
// below, centred.
std::string BottomAxis(const Axis& axis, double y, const std::string& label) {
  std::string svg =
      Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000000\"/>\n",
             axis.left, y, axis.right, y);
  for (double value : axis.ticks.values) {
    const double x = axis.At(value);
    svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000000\"/>\n", x,
                  y, x, y + 5);
    svg += Text(x, y + 18, TickLabel(value, axis.ticks.decimals), "middle");
  }
  return svg + Text((axis.left + axis.right) / 2, y + 38, label, "middle");
}

// In area mode this gives the largest layer leaf area in m². In light mode it gives the largest
// absorbed light plus its error (a NaN error counts as 0), or a larger Beer value. It falls back
// to 1 so the axis always has a span.
double Largest(const LayerProfile& profile, bool area, double metres2) {
  double high = 0;
  for (const ProfileLayer& layer : profile.layers) {
    if (area) {
      high = std::max(high, layer.leaf_area * metres2);
      continue;
    }
    high = std::max(high, layer.absorbed + (std::isnan(layer.error) ? 0 : layer.error));
    if (!std::isnan(layer.beer)) high = std::max(high, layer.beer);
  }
  return high > 0 ? high : 1;
}

// The plot's place on the page and its height axis, in metres.
struct Frame {
  double top, bottom, total_height;
  double low, high;  // the heights at the plot's bottom and top
  // Heights grow upward while SVG y grows downward, so low maps to bottom. With low 0 m, high 2 m
  // and bottom 448, a height of 1 m lands at 448 − 200 = 248.
  double HeightY(double metres) const {
    return bottom - (metres - low) / (high - low) * PLOT_HEIGHT;
  }
};

Frame MakeFrame(const ProfileReport& report, std::size_t title_lines) {
  const LayerProfile& profile = report.profile;
  const double m = report.metres_per_unit;
  Frame frame;
  // With one title line, top = 10 + 18 + 20 = 48, bottom = 448 and the page is 568 tall. The last
  // 120 units hold the axis labels and the legend.
  frame.top = MARGIN + title_lines * TITLE_LINE + 20;
  frame.bottom = frame.top + PLOT_HEIGHT;
  frame.total_height = frame.bottom + 120;
  // The height range comes from the first layer's bottom and the last layer's top, so the layers
  // must be non-empty and ordered from the bottom up.
  frame.low = profile.layers.front().bottom * m;
  frame.high = profile.layers.back().top * m;
  return frame;
}

// The XML prologue, the white page and the title lines.
std::string Header(const ProfileReport& report, const std::vector<std::string>& title,
                   const Frame& frame) {
  // The width and height attributes match the viewBox, so picture units are drawn one to one. The
  // height is rounded up to a whole unit.
  std::string svg = Format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\">\n",
      WIDTH, std::ceil(frame.total_height), WIDTH, std::ceil(frame.total_height));
  // The title element holds the whole title unwrapped; the visible lines below are the wrapped
  // ones.
  svg += "<title>" + EscapeXml(report.title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n<g id=\"title\">\n";
  // The first baseline is 14 below the margin, and each further line is 18 lower.
  for (std::size_t i = 0; i < title.size(); ++i)
    svg += Format("<text x=\"%.0f\" y=\"%.0f\" font-family=\"sans-serif\" font-size=\"14\">",
                  MARGIN, MARGIN + 14 + i * TITLE_LINE) +
           EscapeXml(title[i]) + "</text>\n";
  return svg + "</g>\n";
}

// The height axis, on the left of the leaf area's panel.
std::string HeightAxis(const Frame& frame) {
  // Ticks over the frame's height range. Each tick is placed with HeightY, the same mapping the
  // bars and light points use.
  const Ticks heights = MakeTicks(frame.low, frame.high, 6, true);
  std::string svg = "<g id=\"height-axis\">\n";
  svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000000\"/>\n",
                AREA_LEFT, frame.top, AREA_LEFT, frame.bottom);
  for (double value : heights.values) {
    const double y = frame.HeightY(value);
    svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000000\"/>\n",
                  AREA_LEFT - 5, y, AREA_LEFT, y);
    svg += Text(AREA_LEFT - 8, y + 4, TickLabel(value, heights.decimals), "end");
  }
  return svg +
         Format("<text transform=\"translate(%.1f %.1f) rotate(-90)\" ", MARGIN + 14,
                (frame.top + frame.bottom) / 2) +
         FONT + " text-anchor=\"middle\">height (m)</text>\n</g>\n";
}

// Each layer's leaf area as a bar, with the panel's axis.
std::string LeafAreaPanel(const ProfileReport& report, const Frame& frame, const Axis& area) {
  const double m = report.metres_per_unit;
  std::string svg = "<g id=\"leaf-area\" fill=\"" + std::string(AREA_FILL) +
                    "\" stroke=\"#000000\" stroke-width=\"0.5\">\n";
  for (const ProfileLayer& layer : report.profile.layers) {
    // Each bar spans its layer's height. Its width runs from the axis to the leaf area's position:
    // 0.5 m² on an axis from 0 to 2 gives 142.5 − 80 = 62.5.
    const double y_top = frame.HeightY(layer.top * m), y_bottom = frame.HeightY(layer.bottom * m);
    svg += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/>\n", AREA_LEFT,
                  y_top, area.At(layer.leaf_area * m * m) - AREA_LEFT, y_bottom - y_top);
  }
  return svg + "</g>\n" + BottomAxis(area, frame.bottom, "leaf area per layer (m\xc2\xb2)");
}

// The light's path data: the absorbed light, the error band's two edges and Beer's law.
struct LightPaths {
  std::string line, upper, lower, beer;
  bool band = true;  // every layer has its error
};

// The light at each layer's middle height; the band from its error.
LightPaths MakeLightPaths(const ProfileReport& report, const Frame& frame, const Axis& light) {
  const double m = report.metres_per_unit;
  LightPaths paths;
  for (const ProfileLayer& layer : report.profile.layers) {
    // Each layer contributes one point, at its middle height in metres.
    const double y = frame.HeightY((layer.bottom + layer.top) / 2 * m);
    paths.line +=
        (paths.line.empty() ? "M" : "L") + Format("%.1f %.1f", light.At(layer.absorbed), y);
    // The band is kept only if every layer has an error. The edge paths are still built but go
    // unused once band is false.
    paths.band = paths.band && !std::isnan(layer.error);
    // upper runs from the bottom layer upward. lower is prepended at each step, so it runs from
    // the top layer downward, and the two join into one closed outline at the Z.
    paths.upper += (paths.upper.empty() ? "M" : "L") +
                   Format("%.1f %.1f", light.At(layer.absorbed + layer.error), y);
    // The lower edge is clamped at 0 because the light axis starts there.
    paths.lower = Format("L%.1f %.1f", light.At(std::max(0.0, layer.absorbed - layer.error)), y) +
                  paths.lower;
    // Beer's points exist only when the report carries Beer's law.
    if (report.beer)
      paths.beer += (paths.beer.empty() ? "M" : "L") + Format("%.1f %.1f", light.At(layer.beer), y);
  }
  return paths;
}

// The absorbed light as a line with a dot per layer, over its error band and beside
// Beer's law, with the panel's axis.
std::string LightPanel(const ProfileReport& report, const Frame& frame, const Axis& light,
                       const LightPaths& paths) {
  const double m = report.metres_per_unit;
  std::string svg =
      Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000000\"/>\n",
             LIGHT_LEFT, frame.top, LIGHT_LEFT, frame.bottom);
  // The drawing order puts the band underneath, then Beer's law, then the absorbed line and its
  // dots on top.
  if (paths.band)
    svg += "<path id=\"error-band\" d=\"" + paths.upper + paths.lower + "Z\" fill=\"" + BAND_FILL +
           "\" fill-opacity=\"0.6\" stroke=\"none\"/>\n";
  if (report.beer)
    svg += "<path id=\"beer-law\" d=\"" + paths.beer +
           "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"/>\n";
  svg += "<path id=\"absorbed\" d=\"" + paths.line + "\" fill=\"none\" stroke=\"" + LIGHT_STROKE +
         "\" stroke-width=\"2\"/>\n<g fill=\"" + LIGHT_STROKE + "\">\n";
  // The dots are placed at the same points as the absorbed line.
  for (const ProfileLayer& layer : report.profile.layers)
    svg += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3\"/>\n", light.At(layer.absorbed),
                  frame.HeightY((layer.bottom + layer.top) / 2 * m));
  return svg + "</g>\n" +
         BottomAxis(light, frame.bottom, "absorbed light per layer (" + report.light_unit + ")");
}

// The canopy's leaf area over its ground; 0 without a ground.
double LeafAreaIndex(const ProfileReport& report) {
  // Leaf area and ground are both in scene units squared, so their ratio needs no conversion.
  double sum = 0;
  for (const ProfileLayer& layer : report.profile.layers) sum += layer.leaf_area;
  return report.ground_area > 0 ? sum / report.ground_area : 0.0;
}

// The legend under the panels, with the ground's area and the leaf area index.
std::string Legend(const ProfileReport& report, const Frame& frame, bool band) {
  const double m = report.metres_per_unit;
  // The legend sits 70 below the plot, under the axis labels, which end 38 below it.
  const double y = frame.bottom + 70;
  std::string svg = "<g id=\"legend\">\n";
  svg +=
      Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"18\" height=\"10\" fill=\"", AREA_LEFT, y - 9) +
      AREA_FILL + "\" stroke=\"#000000\" stroke-width=\"0.5\"/>\n" +
      Text(AREA_LEFT + 24, y, "leaf area (one-sided)");
  svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"", LIGHT_LEFT,
                y - 4, LIGHT_LEFT + 18, y - 4) +
         LIGHT_STROKE + "\" stroke-width=\"2\"/>\n" + Text(LIGHT_LEFT + 24, y, "absorbed light");
  // The band's entry appears only when the band was drawn, using the same flag as LightPanel.
  if (band)
    svg += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"18\" height=\"10\" fill=\"",
                  LIGHT_LEFT + 130, y - 9) +
           BAND_FILL + "\" fill-opacity=\"0.6\"/>\n" +
           Text(LIGHT_LEFT + 154, y, "\xc2\xb1 1 standard error");
  if (report.beer)
    svg += Format(
               "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000000\" "
               "stroke-width=\"1.5\" stroke-dasharray=\"6 4\"/>\n",
               LIGHT_LEFT, y + 16, LIGHT_LEFT + 18, y + 16) +
           Text(LIGHT_LEFT + 24, y + 20, report.beer_label);
  // The ground is converted to m² with m². The leaf area index is a ratio and has no unit.
  svg += Text(AREA_LEFT, y + 40,
              Format("ground %.4g m\xc2\xb2, leaf area index %.3g", report.ground_area * m * m,
                     LeafAreaIndex(report)));
  return svg + "</g>\n";
}

bool WriteWholeSvg(const std::string& path, const std::string& svg, std::string& error) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    error = "cannot write the profile picture " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  // Both fputs and fclose are checked; a failed write leaves the partial file in place.
  bool failed = std::fputs(svg.c_str(), out) < 0;
  failed = std::fclose(out) != 0 || failed;
  if (failed) {
    error = "cannot write the profile picture " + path;
    return false;
  }
  return true;
}

}  // namespace

bool WriteProfilePicture(const std::string& path, const ProfileReport& report, std::string& error) {
  const double m = report.metres_per_unit;
  // The title is wrapped to the page width and at most 3 lines, and the number of lines fixes the
  // frame.
  const std::vector<std::string> title =
      TitleLines(report.title, WIDTH - 2 * MARGIN, TITLE_FONT, 3);
  const Frame frame = MakeFrame(report, title.size());
  // Both axes start at 0. Leaf area is converted to m², while the light values are used as they
  // are.
  const Axis area{AREA_LEFT, AREA_RIGHT,
                  MakeTicks(0, Largest(report.profile, true, m * m), 4, false)};
  const Axis light{LIGHT_LEFT, LIGHT_RIGHT,
                   MakeTicks(0, Largest(report.profile, false, m * m), 4, false)};
  // The paths are built once so that the panel and the legend share one band flag.
  const LightPaths paths = MakeLightPaths(report, frame, light);
  const std::string svg =
      Header(report, title, frame) + HeightAxis(frame) + LeafAreaPanel(report, frame, area) +
      LightPanel(report, frame, light, paths) + Legend(report, frame, paths.band) + "</svg>\n";
  return WriteWholeSvg(path, svg, error);
}

}  // namespace lumvera
