// Writing the profile by height that --profile and --profile-csv ask for.
#pragma once

#include <string>

#include "tools/reports/profile_report.h"

namespace lumvera {

// Makes the profile of the run and writes the SVG picture to svg_path and the CSV file to
// csv_path, each when its path is not empty. False with a message when one cannot be
// written.
bool WriteProfileFiles(const ProfileRun& run, const std::string& svg_path,
                       const std::string& csv_path, std::string& error);

}  // namespace lumvera
