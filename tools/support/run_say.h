// lumvera-run's own lines on the standard error stream, each led by the program's name.
#pragma once

#include <string>

namespace lumvera {

constexpr const char* RUN_PROGRAM_NAME = "lumvera-run";

void SayRun(const std::string& text);

}  // namespace lumvera
