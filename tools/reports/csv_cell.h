// A cell of lumvera-run's CSV files: quoted, with its quotes doubled, when it holds a
// comma, a quote or a line end, so that pandas and R read it back as written.
#pragma once

#include <string>

namespace lumvera {

std::string CsvCell(const std::string& text);

}  // namespace lumvera
