// Splitting a line in place into tokens by a set of separator characters, and
// the number conversions that read those tokens.
#pragma once

// Separators of a directive's name: blanks belong to the name.
inline constexpr const char* NAME_SEPARATORS = "\t:";
// Separators of a directive's arguments (set A), and set A plus the letter x
// so that 10x10x5 reads as three numbers (set X). A carriage return counts as
// part of the line end, so files written with CR LF read the same.
inline constexpr const char* SEPARATORS_A = ",; \t:\r\n";
inline constexpr const char* SEPARATORS_X = ",; \t:\r\nx";
// Separators of the five numbers of a material sample.
inline constexpr const char* MATERIAL_SEPARATORS = ",;() \t:\r\n";

// Skips separators at *cursor, ends the token at the next separator (writing a
// zero there) and leaves *cursor just after it. Null when no token is left.
char* SplitToken(char** cursor, const char* separators);

// The longest numeric prefix of text, 0 when there is none; integers beyond
// the range of the type are clamped to it, floats beyond it become infinite.
float TokenToFloat(const char* text);
int TokenToInt(const char* text);
long TokenToLong(const char* text);
