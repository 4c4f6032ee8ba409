// Splitting text in place into tokens by a set of separator characters, and the number
// conversions that read those tokens. Every reader of text uses it with its own
// separators: the link's lines, the environment, specification and sky files.
#pragma once

namespace lumvera {

// Skips separators at *cursor, ends the token at the next separator (writing a zero
// there unless it is the end of the text) and leaves *cursor just after the token.
// Null when no token is left; *cursor is then left where it was. A null separator set
// has none but the end of the text.
char* NextToken(char** cursor, const char* separators);

// The longest numeric prefix of text, 0 when there is none; integers beyond the range
// of the type are clamped to it, floats beyond it become infinite.
float TokenToFloat(const char* text);
int TokenToInt(const char* text);
long TokenToLong(const char* text);

}  // namespace lumvera
