// The copy of the user's specification file that Lumvera reads in the private working
// directory: comment lines left out, and file names of obstacles and sky files made to
// reach the user's files.
#pragma once

#include <string>

namespace lumvera {

// Rewrites one line as the field reads it (at most 254 characters, line end included):
// a relative file name of a directive that names a file ("obstacles", "sky file") gets
// prefix + "/" in front. Any other line is returned as it is.
std::string RelinkSpecificationLine(const std::string& line, const std::string& prefix);

// The file name of a directive line that names a file, empty for other lines.
std::string SpecificationFileName(const std::string& line);

// Copies the specification file at source to target without its comment lines,
// relinking its file names, and adds the lines of appended at the end. False with a
// message when a file cannot be read or written (the files it names included, from the
// current directory), or a relinked line would no longer fit the field's limit.
// The same copy as a text; with an empty prefix the file names stay as written.
bool SpecificationCopyText(const std::string& source, const std::string& prefix,
                           const std::string& appended, std::string& text, std::string& error);

bool CopySpecificationFile(const std::string& source, const std::string& target,
                           const std::string& prefix, const std::string& appended,
                           std::string& error);

}  // namespace lumvera
