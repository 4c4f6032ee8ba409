// The part of docs/specification-file.md that the directive table writes: an overview of
// every directive and a section for each, between two marker lines.
#pragma once

#include <string>

namespace lumvera {

constexpr const char* DIRECTIVES_BEGIN =
    "<!-- directives: written from specification/directive_table.cpp by `cmake --build build "
    "--target "
    "reference_page`; change the table, not this part -->\n";
constexpr const char* DIRECTIVES_END = "<!-- end of directives -->\n";

// The text between the markers.
std::string DirectiveReference();

// The page with the text between its markers replaced by reference; false when the page
// lacks a marker.
bool ReplaceDirectiveReference(const std::string& page, const std::string& reference,
                               std::string& replaced);

}  // namespace lumvera
