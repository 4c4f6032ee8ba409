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

constexpr double WIDTH = 760;
constexpr double MARGIN = 10;
constexpr double TITLE_FONT = 14;
constexpr double TITLE_LINE = 18;
constexpr double PLOT_HEIGHT = 400;
constexpr double AREA_LEFT = 80, AREA_RIGHT = 330;
constexpr double LIGHT_LEFT = 400, LIGHT_RIGHT = 730;
constexpr const char* FONT = "font-family=\"sans-serif\" font-size=\"12\"";
constexpr const char* AREA_FILL = "#6aa84f";
constexpr const char* LIGHT_STROKE = "#c05a00";
constexpr const char* BAND_FILL = "#f2b27a";

std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0) {
  char text[200];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

std::string Text(double x, double y, const std::string& text, const char* anchor = "start") {
  return Format("<text x=\"%.1f\" y=\"%.1f\" ", x, y) + FONT + " text-anchor=\"" + anchor + "\">" +
         EscapeXml(text) + "</text>\n";
}

// Maps a panel's values 0..high onto x from left to right.
struct Axis {
  double left, right;
  Ticks ticks;
  double At(double value) const {
    const double span = ticks.high - ticks.low;
    return left + (span > 0 ? (value - ticks.low) / span : 0) * (right - left);
  }
};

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

}  // namespace

bool WriteProfilePicture(const std::string& path, const ProfileReport& report, std::string& error) {
  const LayerProfile& profile = report.profile;
  const double m = report.metres_per_unit;
  const std::vector<std::string> title =
      TitleLines(report.title, WIDTH - 2 * MARGIN, TITLE_FONT, 3);
  const double top = MARGIN + title.size() * TITLE_LINE + 20;
  const double bottom = top + PLOT_HEIGHT;
  const double total_height = bottom + 120;
  const double low = profile.layers.front().bottom * m, high = profile.layers.back().top * m;
  auto height_y = [&](double metres) {
    return bottom - (metres - low) / (high - low) * PLOT_HEIGHT;
  };
  const Axis area{AREA_LEFT, AREA_RIGHT, MakeTicks(0, Largest(profile, true, m * m), 4, false)};
  const Axis light{LIGHT_LEFT, LIGHT_RIGHT, MakeTicks(0, Largest(profile, false, m * m), 4, false)};

  std::string svg = Format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\">\n",
      WIDTH, std::ceil(total_height), WIDTH, std::ceil(total_height));
  svg += "<title>" + EscapeXml(report.title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n<g id=\"title\">\n";
  for (std::size_t i = 0; i < title.size(); ++i)
    svg += Format("<text x=\"%.0f\" y=\"%.0f\" font-family=\"sans-serif\" font-size=\"14\">",
                  MARGIN, MARGIN + 14 + i * TITLE_LINE) +
           EscapeXml(title[i]) + "</text>\n";
  svg += "</g>\n";

  // The height axis, on the left of the leaf area's panel.
  const Ticks heights = MakeTicks(low, high, 6, true);
  svg += "<g id=\"height-axis\">\n";
  svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000000\"/>\n",
                AREA_LEFT, top, AREA_LEFT, bottom);
  for (double value : heights.values) {
    const double y = height_y(value);
    svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000000\"/>\n",
                  AREA_LEFT - 5, y, AREA_LEFT, y);
    svg += Text(AREA_LEFT - 8, y + 4, TickLabel(value, heights.decimals), "end");
  }
  svg += Format("<text transform=\"translate(%.1f %.1f) rotate(-90)\" ", MARGIN + 14,
                (top + bottom) / 2) +
         FONT + " text-anchor=\"middle\">height (m)</text>\n</g>\n";

  svg += "<g id=\"leaf-area\" fill=\"" + std::string(AREA_FILL) +
         "\" stroke=\"#000000\" stroke-width=\"0.5\">\n";
  for (const ProfileLayer& layer : profile.layers) {
    const double y_top = height_y(layer.top * m), y_bottom = height_y(layer.bottom * m);
    svg += Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/>\n", AREA_LEFT,
                  y_top, area.At(layer.leaf_area * m * m) - AREA_LEFT, y_bottom - y_top);
  }
  svg += "</g>\n" + BottomAxis(area, bottom, "leaf area per layer (m\xc2\xb2)");

  // The light at each layer's middle height; the band from its error.
  std::string line, upper, lower, beer;
  bool band = true;
  for (const ProfileLayer& layer : profile.layers) {
    const double y = height_y((layer.bottom + layer.top) / 2 * m);
    line += (line.empty() ? "M" : "L") + Format("%.1f %.1f", light.At(layer.absorbed), y);
    band = band && !std::isnan(layer.error);
    upper += (upper.empty() ? "M" : "L") +
             Format("%.1f %.1f", light.At(layer.absorbed + layer.error), y);
    lower = Format("L%.1f %.1f", light.At(std::max(0.0, layer.absorbed - layer.error)), y) + lower;
    if (report.beer)
      beer += (beer.empty() ? "M" : "L") + Format("%.1f %.1f", light.At(layer.beer), y);
  }
  svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000000\"/>\n",
                LIGHT_LEFT, top, LIGHT_LEFT, bottom);
  if (band)
    svg += "<path id=\"error-band\" d=\"" + upper + lower + "Z\" fill=\"" + BAND_FILL +
           "\" fill-opacity=\"0.6\" stroke=\"none\"/>\n";
  if (report.beer)
    svg += "<path id=\"beer-law\" d=\"" + beer +
           "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"/>\n";
  svg += "<path id=\"absorbed\" d=\"" + line + "\" fill=\"none\" stroke=\"" + LIGHT_STROKE +
         "\" stroke-width=\"2\"/>\n<g fill=\"" + LIGHT_STROKE + "\">\n";
  for (const ProfileLayer& layer : profile.layers)
    svg += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"3\"/>\n", light.At(layer.absorbed),
                  height_y((layer.bottom + layer.top) / 2 * m));
  svg +=
      "</g>\n" + BottomAxis(light, bottom, "absorbed light per layer (" + report.light_unit + ")");

  // The legend under the panels.
  const double y = bottom + 70;
  svg += "<g id=\"legend\">\n";
  svg +=
      Format("<rect x=\"%.1f\" y=\"%.1f\" width=\"18\" height=\"10\" fill=\"", AREA_LEFT, y - 9) +
      AREA_FILL + "\" stroke=\"#000000\" stroke-width=\"0.5\"/>\n" +
      Text(AREA_LEFT + 24, y, "leaf area (one-sided)");
  svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"", LIGHT_LEFT,
                y - 4, LIGHT_LEFT + 18, y - 4) +
         LIGHT_STROKE + "\" stroke-width=\"2\"/>\n" + Text(LIGHT_LEFT + 24, y, "absorbed light");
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
  svg +=
      Text(AREA_LEFT, y + 40,
           Format("ground %.4g m\xc2\xb2, leaf area index %.3g", report.ground_area * m * m, [&] {
             double sum = 0;
             for (const ProfileLayer& layer : profile.layers) sum += layer.leaf_area;
             return report.ground_area > 0 ? sum / report.ground_area : 0.0;
           }()));
  svg += "</g>\n</svg>\n";

  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    error = "cannot write the profile picture " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  bool failed = std::fputs(svg.c_str(), out) < 0;
  failed = std::fclose(out) != 0 || failed;
  if (failed) {
    error = "cannot write the profile picture " + path;
    return false;
  }
  return true;
}

}  // namespace lumvera
