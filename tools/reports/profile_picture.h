// The profile by height as an SVG picture: height up the side, the leaf area of each
// layer as bars in the left panel and its absorbed light in the right one, with the
// Monte Carlo error as a shaded band and Beer's law dashed, a legend and the units.
#pragma once

#include <string>

#include "tools/reports/profile_report.h"

namespace lumvera {

// False with a message when the file cannot be written.
bool WriteProfilePicture(const std::string& path, const ProfileReport& report, std::string& error);

}  // namespace lumvera
