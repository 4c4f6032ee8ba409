// The legend's pieces, in the picture's units (y grows downwards).
#include "tools/reports/picture_legend.h"

#include <cmath>
#include <cstdio>

#include "tools/reports/colour_map.h"

namespace lumvera {

namespace {

// The bar's width in picture units. Tick marks, labels and the unit text are placed from its right
// edge.
constexpr double BAR_WIDTH = 20;
// 32 intervals give 33 stops, at t = 0, 1/32, … 1.
constexpr int GRADIENT_STOPS = 32;
constexpr double ARROW_LENGTH = 30;
constexpr const char* FONT = "font-family=\"sans-serif\" font-size=\"12\"";

// Always passes four doubles. Formats with fewer conversions leave the rest unused, and text
// longer than 199 characters is cut off.
std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0) {
  char text[200];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

// Writes the colour as #rrggbb in lower-case hex. Eight bytes hold the seven characters and the
// terminator.
std::string HexColour(Colour c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

}  // namespace

std::string ColourBarSvg(double x, double top, double bottom, const Ticks& ticks,
                         const std::string& unit) {
  // A gradient through the map's colours, low at the bottom.
  std::string svg =
      "<g id=\"colour-bar\">\n<defs><linearGradient id=\"colour-scale\" x1=\"0\" y1=\"1\" "
      "x2=\"0\" y2=\"0\">\n";
  // s runs to GRADIENT_STOPS inclusive, so both ends of the map appear. Because the gradient runs
  // from y1=1 to y2=0, offset 0 lies at the bottom.
  for (int s = 0; s <= GRADIENT_STOPS; ++s) {
    const double t = static_cast<double>(s) / GRADIENT_STOPS;
    svg +=
        Format("<stop offset=\"%.4g\" ", t) + "stop-color=\"" + HexColour(MapColour(t)) + "\"/>\n";
  }
  svg += "</linearGradient></defs>\n";
  const double height = bottom - top;
  svg += Format(
      "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.0f\" height=\"%.1f\" fill=\"url(#colour-scale)\" "
      "stroke=\"#000000\" stroke-width=\"0.5\"/>\n",
      x, top, BAR_WIDTH, height);
  const double span = ticks.high - ticks.low;
  for (double value : ticks.values) {
    // Ticks are placed linearly from the bottom. With ticks from 0 to 10 on a bar from top 50 to
    // bottom 250, value 5 sits at 250 − 0.5 × 200 = 150. A zero span puts every tick at the
    // bottom.
    const double y = span > 0 ? bottom - (value - ticks.low) / span * height : bottom;
    svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#000000\"/>\n",
                  x + BAR_WIDTH, y, x + BAR_WIDTH + 5, y);
    // The label starts 8 units right of the bar. The +4 roughly centres 12-point text on the tick.
    svg += Format("<text x=\"%.1f\" y=\"%.1f\" ", x + BAR_WIDTH + 8, y + 4) + FONT + ">" +
           TickLabel(value, ticks.decimals) + "</text>\n";
  }
  // The unit is rotated a quarter turn about a point 64 units right of the bar and halfway down
  // it, leaving room for the tick labels.
  if (!unit.empty())
    svg += Format("<text id=\"colour-unit\" transform=\"translate(%.1f %.1f) rotate(-90)\" ",
                  x + BAR_WIDTH + 64, (top + bottom) / 2) +
           FONT + " text-anchor=\"middle\">" + EscapeXml(unit) + "</text>\n";
  return svg + "</g>\n";
}

std::string ScaleBarSvg(double x, double y, double longest, double units_per_world_unit,
                        double metres_per_unit) {
  // A zero, negative or NaN input gives no scale bar at all; the caller gets an empty string.
  if (!(units_per_world_unit > 0) || !(longest > 0) || !(metres_per_unit > 0)) return "";
  // For example, 50 picture units per scene unit with 0.01 m per scene unit gives 5000 picture
  // units per metre.
  const double units_per_metre = units_per_world_unit / metres_per_unit;
  // The longest allowed length is turned into metres and rounded by RoundDown125. The result is
  // then converted back into picture units for drawing.
  const double length = RoundDown125(longest / units_per_metre);
  const double drawn = length * units_per_metre;
  // Decimals follow the length's magnitude. For 0.02, log10 is about −1.7, its floor is −2, so two
  // decimals are shown; lengths of 1 m or more get none. The 1e-9 keeps an exact power such as 0.1
  // at −1 despite rounding.
  const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(length) + 1e-9)));
  std::string svg = "<g id=\"scale-bar\" stroke=\"#000000\" stroke-width=\"1.5\">\n";
  svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", x, y, x + drawn, y);
  // Both ends get a 10-unit upright tick centred on the line.
  for (double end : {x, x + drawn})
    svg +=
        Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", end, y - 5, end, y + 5);
  svg += Format("<text x=\"%.1f\" y=\"%.1f\" stroke=\"none\" ", x + drawn + 8, y + 4) + FONT + ">" +
         TickLabel(length, decimals) + " m</text>\n";
  return svg + "</g>\n";
}

std::string NorthArrowSvg(double x, double y, double dx, double dy, bool towards_viewer) {
  std::string svg =
      "<g id=\"north-arrow\" stroke=\"#000000\" stroke-width=\"1.5\" fill=\"#000000\">\n";
  // The length of north's projection in the picture. Below 0.25 units, north counts as running
  // along the line of sight.
  const double length = std::hypot(dx, dy);
  if (length < 0.25) {
    // North runs along the line of sight.
    svg += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"8\" fill=\"none\"/>\n", x, y);
    if (towards_viewer) {
      svg += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"2\"/>\n", x, y);
    } else {
      // The cross's arms end at ±5.6, about 8/√2, so they reach the 8-unit circle on the
      // diagonals.
      svg += Format("<path d=\"M%.1f %.1fL%.1f %.1fM", x - 5.6, y - 5.6, x + 5.6, y + 5.6) +
             Format("%.1f %.1fL%.1f %.1f\"/>\n", x - 5.6, y + 5.6, x + 5.6, y - 5.6);
    }
    svg += Format("<text x=\"%.1f\" y=\"%.1f\" stroke=\"none\" ", x + 12, y + 4) + FONT +
           ">N</text>\n";
    return svg + "</g>\n";
  }
  // The shaft is centred on (x, y) and is ARROW_LENGTH long, running from half behind to half
  // ahead along the unit direction.
  const double ux = dx / length, uy = dy / length;
  const double half = ARROW_LENGTH / 2;
  const double tip_x = x + ux * half, tip_y = y + uy * half;
  svg += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\"/>\n", x - ux * half,
                y - uy * half, tip_x, tip_y);
  // The head: two sides 8 units back from the tip, 4 to each side.
  svg += Format("<path d=\"M%.1f %.1fL%.1f %.1f", tip_x, tip_y, tip_x - 8 * ux - 4 * uy,
                tip_y - 8 * uy + 4 * ux) +
         Format(" %.1f %.1fZ\"/>\n", tip_x - 8 * ux + 4 * uy, tip_y - 8 * uy - 4 * ux);
  // The N sits 10 units beyond the tip along the arrow. The +4 roughly centres it vertically.
  svg += Format("<text x=\"%.1f\" y=\"%.1f\" stroke=\"none\" text-anchor=\"middle\" ",
                tip_x + ux * 10, tip_y + uy * 10 + 4) +
         FONT + ">N</text>\n";
  return svg + "</g>\n";
}

// Bytes from 0x20 up pass unchanged, including every byte of multi-byte UTF-8, so text such as
// "m²" survives. Tab is the only control character kept.
std::string EscapeXml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // Control characters cannot stand in XML text.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
    }
  }
  return out;
}

}  // namespace lumvera
