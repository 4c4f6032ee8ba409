// The private working directory in which Lumvera runs: made fresh for every run, it
// holds the environment file, the transfer files and a copy of the specification file.
#pragma once

#include <string>

namespace lumvera {

// Name of the link, inside the directory, to the directory the user started us in; the
// copied specification file reaches the user's obstacle and sky files through it.
constexpr const char* USER_DIRECTORY_LINK = "user";
constexpr const char* RUN_ENVIRONMENT_FILE = "lumvera-run.e";
constexpr const char* RUN_SPECIFICATION_FILE = "specification.txt";

// Makes a new directory "lumvera-run.XXXXXX" under $TMPDIR (or /tmp when unset or empty)
// and the link to user_directory in it. False with a message on failure.
bool MakeRunDirectory(const std::string& user_directory, std::string& path, std::string& error);

// Removes the directory and everything in it (the link, not what it points to).
void RemoveRunDirectory(const std::string& path);

// The environment file's text: files transport, the turtle lines, the organ module
// as interpreted, and the command line that starts the field program (asking it for
// progress reports when `progress`).
// With a launcher, the field program starts itself through it.
std::string RunEnvironmentText(const std::string& lumvera_path, bool progress,
                               const std::string& launcher = "");

// Writes text to a file; false with a message on failure.
bool WriteTextFile(const std::string& path, const std::string& text, std::string& error);

}  // namespace lumvera
