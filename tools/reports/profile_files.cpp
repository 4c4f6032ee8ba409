// The profile's two files from one report.
#include "tools/reports/profile_files.h"

#include "tools/reports/profile_csv.h"
#include "tools/reports/profile_picture.h"

namespace lumvera {

bool WriteProfileFiles(const ProfileRun& run, const std::string& svg_path,
                       const std::string& csv_path, std::string& error) {
  // With neither file asked for, no report is made.
  if (svg_path.empty() && csv_path.empty()) return true;
  const ProfileReport report = MakeProfileReport(run);
  // The report is made once and shared by both files. The SVG is written first; if it fails, the
  // CSV is not attempted and error holds the SVG's message.
  if (!svg_path.empty() && !WriteProfilePicture(svg_path, report, error)) return false;
  return csv_path.empty() || WriteProfileCsv(csv_path, report, error);
}

}  // namespace lumvera
