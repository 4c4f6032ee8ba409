// The option names a tool knows, read from its usage text, which lists every option at the
// start of an indented line; so the names suggested for a mistyped option are the ones its
// help shows, and no second list can drift from it.
#pragma once

#include <string>
#include <vector>

// Every "--name" (and "-x") that starts an indented line of usage, or follows ", " there.
std::vector<std::string> OptionNamesInUsage(const char* usage);

// The known name nearest to name by edit distance, when it is within two edits or starts
// with name (an unfinished option); "" when none is near enough to be meant, and for a
// name of one letter.
std::string NearestOptionName(const std::string& name, const std::vector<std::string>& known);

// "unknown option NAME", with "; did you mean --site?" when a known name is near.
std::string UnknownOptionMessage(const std::string& name, const char* usage);
