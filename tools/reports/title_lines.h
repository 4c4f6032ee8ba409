// A picture's title in lines that fit its width: SVG text does not wrap, so a long
// title (a long file name) is broken at blanks or slashes, and cut with an ellipsis
// when it would take more lines than there is room for.
#pragma once

#include <string>
#include <vector>

namespace lumvera {

// A generous estimate of the width of UTF-8 text in a sans-serif font of the given size:
// each character counted at the width of the wider fonts' glyphs of its kind.
double TextWidth(const std::string& text, double font_size);

// The text in at most max_lines lines, each of TextWidth at most width. Lines break after
// a blank (which is dropped) or a slash, else inside a word; text that does not fit the
// last line ends it with an ellipsis.
std::vector<std::string> TitleLines(const std::string& text, double width, double font_size,
                                    int max_lines);

}  // namespace lumvera
