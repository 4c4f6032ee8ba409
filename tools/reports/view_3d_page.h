// The canopy in 3-D: one self-contained HTML page with three.js, the faces coloured as
// the SVG colours them, the obstacles in grey, the table row of the organ under the
// pointer, the colour bar, north arrow, scale and title, and a height cut.
#pragma once

#include <string>

#include "tools/reports/organ_table.h"
#include "tools/reports/svg_picture.h"

namespace lumvera {

// False with a message when the page cannot be written or three.js was not built in.
bool WriteView3dPage(const std::string& path, const Picture& picture, const PictureScale& scale,
                     const double north[3], const OrganTable& table, std::string& error);

}  // namespace lumvera
