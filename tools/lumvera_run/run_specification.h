// What lumvera-run makes sure of before it starts Lumvera: that the specification file
// says what Lumvera will do, and the threads the field's copy asks for.
#pragma once

#include <string>
#include <vector>

#include "light/sky.h"
#include "specification/directive_reading.h"
#include "specification/light_specification.h"

namespace lumvera {

// Reads the settings of the specification file at path, its light sources prepared as
// the field traces them (unit directions the way the light travels, shares of the
// rays). False when the file cannot be opened, or when Lumvera would not understand, correct or
// ignore any of its lines (each named with its line), or could not read its sky file; messages then
// holds every line to print.
bool ReadRunSpecification(const std::string& path, LightSpecification& spec, SkyTable& sky,
                          std::vector<std::string>& messages);

// The "threads" line for Lumvera's copy: the number --threads gave (0, every core,
// when it gave none), unless the file has its own directive and --threads was not
// given; then nothing.
std::string ThreadsLine(int threads, bool threads_given, const SpecificationCheck& check);

}  // namespace lumvera
