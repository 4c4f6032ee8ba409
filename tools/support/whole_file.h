// Writing a file whole: the text goes to a temporary file beside the target, which is
// renamed over the target only once it is complete, so no reader ever sees a part.
#pragma once

#include <functional>
#include <string>

namespace lumvera {

// Looks at the finished temporary file (its path is given) before it takes the target's
// place: false with a message keeps the target as it was.
using WholeFileCheck = std::function<bool(const std::string& written_path, std::string& error)>;

// The temporary file's name: the target's with this process's id and ".tmp" after it.
std::string TemporaryPathBeside(const std::string& path);

// Writes text to path as a whole, its bytes unchanged (LF line ends on every system).
// False with a message on failure; the target is then untouched and the temporary file
// removed.
bool WriteWholeFile(const std::string& path, const std::string& text, std::string& error,
                    const WholeFileCheck& check = nullptr);

}  // namespace lumvera
