// Drawing the sun's path: the zenith at the centre, the distance from it the zenith angle.
#include "tools/reports/sun_path_inset.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace lumvera {

namespace {

// Builds the sun-path inset as an SVG group string: the horizon circle, dashed elevation rings,
// the cross of north–south and east–west lines, and the compass letters, then a line and dots
// through the sun's points. Place maps elevation linearly to the distance from the centre, with
// the zenith at the centre and the horizon at the rim. It maps azimuth clockwise from north, with
// north at the top. Format passes up to four numbers to snprintf through a 200-character buffer.
std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0) {
  char text[200];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

void Place(double x, double y, double radius, const SunPoint& sun, double& px, double& py) {
  // For radius 36 and elevation 30, r = 24. Azimuth 90 (east) then gives px = x + 24 and py = y.
  // Screen y grows downward, so subtracting the cosine puts azimuth 0 above the centre.
  const double r = radius * (90 - sun.elevation) / 90;
  const double a = sun.azimuth * std::numbers::pi / 180;
  px = x + r * std::sin(a);
  py = y - r * std::cos(a);
}

}  // namespace

std::string SunPathSvg(double x, double y, double radius, const std::vector<SunPoint>& path) {
  std::string svg =
      "<g id=\"sun-path\" font-family=\"sans-serif\" font-size=\"11\">\n<title>the sun's path, "
      "the sky seen from above: the centre is the zenith, the circle the horizon</title>\n";
  svg +=
      Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"#f4f7fb\" stroke=\"#000000\"/>\n",
             x, y, radius);
  // A ring at 2/3 of the radius marks 30° of elevation, and one at 1/3 marks 60°.
  for (double ring : {2.0 / 3, 1.0 / 3})
    svg += Format(
        "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"none\" stroke=\"#b0b0b0\" "
        "stroke-dasharray=\"2 2\"/>\n",
        x, y, radius * ring);
  svg += Format("<path d=\"M%.1f %.1fL%.1f %.1f", x, y - radius, x, y + radius) +
         Format("M%.1f %.1fL%.1f %.1f\" stroke=\"#b0b0b0\"/>\n", x - radius, y, x + radius, y);
  svg +=
      Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\" font-weight=\"bold\">N</text>\n",
             x, y - radius - 3);
  svg +=
      Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">S</text>\n", x, y + radius + 11);
  svg += Format("<text x=\"%.1f\" y=\"%.1f\">E</text>\n", x + radius + 2, y + 4);
  svg +=
      Format("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\">W</text>\n", x - radius - 2, y + 4);
  std::string line;
  std::string dots;
  for (const SunPoint& sun : path) {
    // This also drops NaN elevations. The kept points are joined in order, so a straight segment
    // joins points on either side of a skipped stretch.
    if (!(sun.elevation > 0)) continue;
    double px = 0, py = 0;
    Place(x, y, radius, sun, px, py);
    // The first kept point opens the path with M, and each later one adds L.
    line += (line.empty() ? "M" : "L") + Format("%.1f %.1f", px, py);
    dots += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"1.8\"/>\n", px, py);
  }
  // With no point above the horizon, the line is left out, but the dots group is still written,
  // empty.
  if (!line.empty())
    svg += "<path d=\"" + line + "\" fill=\"none\" stroke=\"#e0a000\" stroke-width=\"1.5\"/>\n";
  svg += "<g fill=\"#c07800\">\n" + dots + "</g>\n";
  return svg + "</g>\n";
}

}  // namespace lumvera
