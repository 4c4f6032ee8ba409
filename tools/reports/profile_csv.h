// The profile by height as CSV: one row per layer from the bottom up.
#pragma once

#include <string>

#include "tools/reports/profile_report.h"

namespace lumvera {

// Columns: bottom (m), top (m), leaf area (m²), LAI, absorbed (its unit), absorbed error,
// Beer's law (empty when not drawn; the error too when unknown). False with a message
// when the file cannot be written.
bool WriteProfileCsv(const std::string& path, const ProfileReport& report, std::string& error);

}  // namespace lumvera
