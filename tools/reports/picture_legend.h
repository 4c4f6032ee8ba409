// The picture's legend as SVG elements: the colour bar with its ticks, the scale bar
// and the north arrow, each placed by its caller.
#pragma once

#include <string>

#include "tools/reports/nice_numbers.h"

namespace lumvera {

// The bar from (x, top) down to bottom, the high end at the top, ticks and labels on
// its right, and beyond them what it counts (unit), upright along the bar.
std::string ColourBarSvg(double x, double top, double bottom, const Ticks& ticks,
                         const std::string& unit = "");

// A bar of a round length in metres near `longest` picture units, starting at (x, y);
// units_per_world_unit converts scene lengths into picture units, and one scene unit is
// metres_per_unit metres.
std::string ScaleBarSvg(double x, double y, double longest, double units_per_world_unit,
                        double metres_per_unit = 1);

// An arrow centred at (x, y) along the picture direction (dx, dy) (y down), "N" at
// its tip; when north points at the viewer or away (a short projection) a circle with
// a dot or a cross.
std::string NorthArrowSvg(double x, double y, double dx, double dy, bool towards_viewer);

// Text for SVG, with &, <, >, " escaped and control characters left out.
std::string EscapeXml(const std::string& text);

}  // namespace lumvera
