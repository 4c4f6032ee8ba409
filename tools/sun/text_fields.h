// Pieces shared by the sun library's readers: strict decimal numbers, and the user's text
// quoted in a message.
#pragma once

#include <string>
#include <string_view>

namespace lumvera {

// A finite decimal number that is the whole of text: an optional sign, digits with an
// optional point, an optional exponent ("12", "-0.5", "1e3"). Hexadecimal, infinities,
// NaNs and blanks are refused, so that a typo is never read as a number.
bool ReadDecimal(std::string_view text, double& value);

// text in double quotes for a message, cut short with "..." past 60 characters so that a
// runaway field cannot flood the terminal.
std::string Quoted(std::string_view text);

// text without the blanks (spaces and tabs) at either end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace lumvera
