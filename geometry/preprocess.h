// Running the system C preprocessor on a file, into a fresh temporary file.
#pragma once

#include <cstddef>

namespace lumvera {

// Room for the temporary file's name: "/tmp/scene.XXXXXX", or on Windows the same name in
// the user's temporary directory.
constexpr std::size_t PREPROCESSED_NAME_SIZE = 300;

// Creates a unique temporary file, names it in tmpfile and writes into it
// what `cc -E` makes of the named file; the preprocessor's own exit status is
// not examined. False, after a message, when the temporary file cannot be
// created or the preprocessor cannot be started (the temporary file is then
// removed again).
bool PreprocessFile(const char* name, char tmpfile[PREPROCESSED_NAME_SIZE]);

}  // namespace lumvera
