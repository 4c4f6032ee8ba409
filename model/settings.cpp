// The process-wide settings record and step counter.
#include "model/settings.h"

FieldSettings field_settings;
std::int32_t hits = 0;
