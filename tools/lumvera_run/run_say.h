// lumvera-run's own lines on the standard error stream, each led by the program's name.
#pragma once

#include <string>

void SayRun(const std::string& text);
