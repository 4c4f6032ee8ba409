// The values of command-line options as the tools read them: whole numbers in a range,
// pairs of numbers "A,B", and an option's value given after "=" or as the next word.
#pragma once

#include <string>

namespace lumvera {

// The whole text as a decimal whole number from low to high.
bool ParseWholeNumber(const char* text, long low, long high, long& value);

// The same for the option `name` into an int: false with "NAME needs a whole number from LOW
// to HIGH, not 'TEXT'".
bool TakeWholeNumber(const std::string& name, const char* text, long low, long high, int& value,
                     std::string& error);

// The whole text as two finite numbers "A,B".
bool ParseNumberPair(const char* text, double& first, double& second);

// Splits "--name=value" into the name and the value after "=" (null when there is no "=").
void SplitOption(const char* argument, std::string& name, const char*& inline_value);

// The value of the option argv[i]: inline_value when given, else the next argument (i moves
// on to it). False with a message when the command line ends first.
bool TakeOptionValue(int argc, const char* const* argv, int& i, const char* inline_value,
                     const char*& value, std::string& error);

}  // namespace lumvera
