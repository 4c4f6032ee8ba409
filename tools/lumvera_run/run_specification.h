// What lumvera-run makes sure of before it starts Lumvera: that the specification file
// says what Lumvera will do, and that the domain holds the whole scene.
#pragma once

#include <string>
#include <vector>

#include "light/sky.h"
#include "specification/directive_reading.h"
#include "specification/light_specification.h"
#include "tools/lumvera_run/obj_reader.h"
#include "tools/lumvera_run/scene_modules.h"

namespace lumvera {

// Reads the settings of the specification file at path, its light sources prepared as
// the field traces them (unit directions the way the light travels, shares of the
// rays). False when the file cannot be opened, or when Lumvera would not understand, correct or
// ignore any of its lines (each named with its line), or could not read its sky file; messages then
// holds every line to print.
bool ReadRunSpecification(const std::string& path, LightSpecification& spec, SkyTable& sky,
                          std::vector<std::string>& messages);

// Fits the domain to the scene and its obstacles. With neither "domain size" nor
// "position" in the file, chooses a domain (and, without "grid size", a grid) around
// everything, puts its lines into appended for Lumvera's copy and says so in messages;
// true. Otherwise false, with one message, when an organ or an obstacle sticks out.
bool FitDomainToScene(const std::string& scene_path, LightSpecification& spec,
                      const ObjScene& scene, const std::vector<Organ>& organs,
                      std::string& appended, std::vector<std::string>& messages);

// The "threads" line for Lumvera's copy: the number --threads gave (0, every core,
// when it gave none), unless the file has its own directive and --threads was not
// given; then nothing.
std::string ThreadsLine(int threads, bool threads_given, const SpecificationCheck& check);

// The lines of the file that a run at a place cannot keep: its "light source", "sky file"
// and "rays from objects" lines, since --site gives every moment its own sun and sky. One
// message per directive, in the order of their lines; none when the file has none.
std::vector<std::string> SiteConflicts(const std::string& path, const SpecificationCheck& check);

}  // namespace lumvera
