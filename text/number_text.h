// Numbers as the link writes and reads them: the digits of printf's %g, %e and %f and
// the reading of strtod, without a format string or a locale on the way.
#pragma once

#include <cstddef>

namespace lumvera {

// Room for any number written below, %f of a float included (39 digits before the
// point), plus the terminating zero.
constexpr std::size_t NUMBER_TEXT_SIZE = 80;
// The largest precision written below; a caller with a bigger one uses snprintf.
constexpr int NUMBER_TEXT_MAX_PRECISION = 17;

// The text of printf("%.*g"), ("%.*e") or ("%.*f") for value with a precision from 0 to
// NUMBER_TEXT_MAX_PRECISION (a negative one means 6, as in printf), at out, which holds
// NUMBER_TEXT_SIZE characters. Returns the end of the text and ends it with a zero.
char* WriteGeneral(char* out, double value, int precision);
char* WriteScientific(char* out, double value, int precision);
char* WriteFixed(char* out, float value, int precision);
// The text of printf("%lu") for value.
char* WriteUnsigned(char* out, unsigned long value);

// The number at the start of text as strtod and strtof read it: white space first, the
// longest numeric prefix (hexadecimal, infinities and NaNs included), 0 when there is
// none. end, when given, receives where the reading stopped (text when nothing was read).
double ReadDoublePrefix(const char* text, const char** end);
float ReadFloatPrefix(const char* text, const char** end);

}  // namespace lumvera
