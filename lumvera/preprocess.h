// Turning a file the light model names into the text it stands for. The
// field runs the C preprocessor ("cc -E") on its obstacle files; a caller
// that gives no preprocessor has them read as they are.
#pragma once

#include <functional>
#include <string>

#include "lumvera/status.h"

namespace lumvera {

// Fills text with what the named file stands for, or fails with the message
// to show (NOT_FOUND for a file that cannot be read).
using Preprocessor = std::function<Status(const std::string& path, std::string& text)>;

}  // namespace lumvera
