// Running the system C preprocessor ("cc -E") on a file, as the field does
// with its obstacle files, and reading back what it made.
#pragma once

#include <string>

#include "lumvera/status.h"

namespace lumvera {

// What `cc -E -x c` makes of the named file, through a temporary file of its
// own (in TMPDIR, else /tmp; on Windows the user's temporary directory) that
// is removed again. Fails, with the message the field prints, when the
// temporary file cannot be made or read, the preprocessor cannot be started,
// or it ends with a status other than 0. With diagnostics, what the
// preprocessor says on its standard error stream is kept there (on success
// too) instead of reaching the program's own, for a caller that must not
// write to it.
Status PreprocessFile(const std::string& name, std::string& text,
                      std::string* diagnostics = nullptr);

}  // namespace lumvera
