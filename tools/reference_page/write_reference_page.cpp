// Writes the directives' part of docs/specification-file.md from the directive table:
// write_reference_page PAGE rewrites the part between the page's markers in place.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/reference_page/directive_page.h"

using namespace lumvera;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "USAGE: %s PAGE\n", argv[0]);
    return 2;
  }
  std::stringstream page;
  page << std::ifstream(argv[1]).rdbuf();
  std::string replaced;
  if (!ReplaceDirectiveReference(page.str(), DirectiveReference(), replaced)) {
    std::fprintf(stderr, "%s: the page lacks the directives' marker lines\n", argv[1]);
    return 1;
  }
  std::ofstream out(argv[1]);
  out << replaced;
  return out.good() ? 0 : 1;
}
