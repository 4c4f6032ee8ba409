// The command line of lumvera-run: options before or between the two file names,
// each value checked before it is used.
#include "tools/lumvera_run/options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/settings.h"
#include "tools/support/option_names.h"
#include "tools/support/option_values.h"

const char* const RUN_USAGE =
    "USAGE: %s [options] SPECIFICATION_FILE SCENE.obj\n"
    "Runs Lumvera on a canopy given as a Wavefront OBJ file and prints, for every organ\n"
    "(each \"o\" or \"g\" of the file), the light it absorbs under the light model of the\n"
    "specification file.\n"
    "\n"
    "The table: \"area\" is the organ's one-sided area, in the OBJ's units squared. The\n"
    "light (\"light 1\" per spectrum sample; with several runs its \"mean\" and \"sd\") is\n"
    "counted in the light that one unit of area across the beam of a source of\n"
    "intensity 1 receives: a black leaf of area A under vertical rays absorbs A, and\n"
    "under a sun 30 degrees high A/2. \"absorbed per area\" sums the samples' light over\n"
    "the area. \"relative\" divides that by what an unshaded horizontal black leaf absorbs\n"
    "under the same light: 1 is as much as the top of the canopy would get. \"noise %%\"\n"
    "estimates the standard error of the organ's light. A summary follows the table.\n"
    "\n"
    "Options:\n"
    "  --steps N            repeat the step N times (default 1)\n"
    "  --up AXIS            the OBJ's axis that points up: y (default) or z, whose scene\n"
    "                       is turned so that its +y points north (+z)\n"
    "  --csv FILE           also write the table as CSV to FILE\n"
    "  --svg FILE           draw the canopy into FILE, each organ coloured by its\n"
    "                       relative light, over the obstacles in grey\n"
    "  --scale MIN,MAX      the picture's colour scale (default: the values' range)\n"
    "  --view AZ,EL         viewing direction of the picture in degrees: azimuth about\n"
    "                       the vertical (y) axis and elevation above the horizon\n"
    "                       (default 0,90: from straight above)\n"
    "  --lumvera PATH       the field program to run (default: Lumvera beside this tool)\n"
    "  --timeout SECONDS    stop the field and fail when a step takes longer (default:\n"
    "                       no limit)\n"
    "  --threads N          threads of the light simulation (default: every core;\n"
    "                       a \"threads\" line of the specification file counts when\n"
    "                       this option is not given); the answers for a seed are the\n"
    "                       same for any number of threads\n"
    "  --progress SECONDS   show a step's progress once it has run SECONDS (default 2)\n"
    "                       and, when the standard error stream is no terminal, as a\n"
    "                       line at most every SECONDS (default 5)\n"
    "  --keep               keep the private working directory and say where it is\n"
    "  --quiet              only warnings and errors on the standard error stream\n"
    "  --help               this text\n"
    "\n"
    "Light at a place and a time, instead of the light of the specification file (which\n"
    "must then have no \"light source\", \"sky file\" or \"rays from objects\" line): the\n"
    "sun and the sky of every moment, each lit in a field of its own. The light columns\n"
    "then count the light in units of the global irradiance: 1 per unit area is what an\n"
    "unshaded horizontal black leaf absorbs. More columns give the absorbed light in\n"
    "physical units: a rate for one moment, the sum over a day or a weather file.\n"
    "  --site LAT,LON       the place, in degrees (north and east positive)\n"
    "  --time T             one moment: YYYY-MM-DD HH:MM[:SS], optionally followed by its\n"
    "                       offset from UTC (+02:00, Z)\n"
    "  --day DATE           a day, YYYY-MM-DD, from midnight to midnight\n"
    "  --interval MINUTES   the moments of --day, MINUTES apart (default 30)\n"
    "  --weather FILE       the rows of a CSV weather file: time and global, optionally\n"
    "                       direct (normal) and diffuse (horizontal), in W/m\xc2\xb2\n"
    "  --timestamps T       what a weather file's time stands for: instant (default), or\n"
    "                       end or centre of the interval whose mean the row is\n"
    "  --tz ZONE            the zone of times without one: an offset from UTC (+02:00)\n"
    "                       or a zone of the tz database (Europe/Amsterdam), whose\n"
    "                       daylight saving time it follows (default UTC)\n"
    "  --clear-sky MODEL    without a weather file: ineichen (default), the clear sky of\n"
    "                       Ineichen and Perez, or constant, K times the sun's light on\n"
    "                       the horizontal outside the atmosphere\n"
    "  --linke T            the Linke turbidity of the ineichen sky (default 3)\n"
    "  --clearness K        the K of the constant sky (default 0.75); given alone, it\n"
    "                       chooses that sky\n"
    "  --sky MODEL          the sky of the diffuse light: uniform, overcast (default) or\n"
    "                       cie:1 ... cie:15 (see lumvera-sky --help)\n"
    "  --sky-columns N      the sky tables' elevations, 2 to 1000 (default 19)\n"
    "  --sky-rows N         the sky tables' azimuths, 2 to 1000 (default 37)\n"
    "  --north AXIS         the scene's axis that points north: +z (default), -z, +x or -x\n"
    "                       (y is up); the picture's north arrow follows it\n"
    "  --units UNIT         W (all solar radiation), PAR-W or PAR-umol (default)\n"
    "  --par-share F        the PAR share of solar radiation (default 0.48)\n"
    "  --par-photons Q      micromoles of photons per joule of PAR (default 4.57)\n"
    "  --length-unit L      the length of one OBJ unit: m (default), cm, mm or metres\n";

namespace {

// A whole number from 1 to high for the option `name`; what names the unit in
// the message ("a whole number", "whole seconds").
bool TakeCount(const std::string& name, const char* value, const char* what, long high, int& out,
               std::string& error) {
  long number = 0;
  if (!ParseWholeNumber(value, 1, high, number)) {
    error =
        name + " needs " + what + " from 1 to " + std::to_string(high) + ", not '" + value + "'";
    return false;
  }
  out = static_cast<int>(number);
  return true;
}

bool ParseView(const char* text, double& azimuth, double& elevation) {
  return ParseNumberPair(text, azimuth, elevation) && elevation >= -90 && elevation <= 90;
}

bool ParseSeconds(const char* text, double& seconds) {
  char* end = nullptr;
  seconds = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(seconds) && seconds >= 0 && seconds <= 86400;
}

}  // namespace

bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error) {
  std::vector<std::string> files;
  bool only_files = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (only_files || argument[0] != '-' || argument[1] == '\0') {
      files.emplace_back(argument);
      continue;
    }
    if (std::strcmp(argument, "--") == 0) {
      only_files = true;
      continue;
    }
    std::string name;
    const char* inline_value = nullptr;
    SplitOption(argument, name, inline_value);
    const bool is_switch =
        name == "--help" || name == "-h" || name == "--keep" || name == "--quiet";
    if (is_switch && inline_value != nullptr) {
      error = "option " + name + " takes no value";
      return false;
    }
    if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--keep") {
      options.keep = true;
    } else if (name == "--quiet") {
      options.quiet = true;
    } else if (IsSiteOption(name)) {
      const char* value = nullptr;
      if (!TakeOptionValue(argc, argv, i, inline_value, value, error) ||
          !TakeSiteOption(name, value, options.site, error))
        return false;
    } else if (name == "--steps" || name == "--csv" || name == "--svg" || name == "--lumvera" ||
               name == "--view" || name == "--timeout" || name == "--scale" ||
               name == "--progress" || name == "--threads" || name == "--up") {
      const char* value = nullptr;
      if (!TakeOptionValue(argc, argv, i, inline_value, value, error)) return false;
      if (name == "--up") {
        if (!ParseUpAxis(value, options.up, error)) return false;
      } else if (name == "--steps") {
        if (!TakeCount(name, value, "a whole number", 1000000, options.steps, error)) return false;
      } else if (name == "--threads") {
        long threads = 0;
        if (!ParseWholeNumber(value, 0, MAX_THREADS, threads)) {
          error = "--threads needs a whole number from 0 (every core) to " +
                  std::to_string(MAX_THREADS) + ", not '" + value + "'";
          return false;
        }
        options.threads = static_cast<int>(threads);
        options.threads_given = true;
      } else if (name == "--timeout") {
        if (!TakeCount(name, value, "whole seconds", 604800, options.timeout_seconds, error))
          return false;
      } else if (name == "--view") {
        if (!ParseView(value, options.view_azimuth, options.view_elevation)) {
          error =
              std::string(
                  "--view needs AZIMUTH,ELEVATION in degrees (elevation from -90 to 90), not '") +
              value + "'";
          return false;
        }
      } else if (name == "--scale") {
        if (!ParseNumberPair(value, options.scale_low, options.scale_high) ||
            !(options.scale_low < options.scale_high)) {
          error = std::string("--scale needs MIN,MAX with MIN below MAX, not '") + value + "'";
          return false;
        }
        options.scale_fixed = true;
      } else if (name == "--progress") {
        if (!ParseSeconds(value, options.progress_seconds)) {
          error = std::string("--progress needs seconds from 0 to 86400, not '") + value + "'";
          return false;
        }
      } else if (*value == '\0') {
        error = "option " + name + " needs a file name";
        return false;
      } else if (name == "--csv") {
        options.csv_path = value;
      } else if (name == "--svg") {
        options.svg_path = value;
      } else {
        options.lumvera_path = value;
      }
    } else {
      error = UnknownOptionMessage(name, RUN_USAGE);
      return false;
    }
  }
  if (options.help) return true;
  if (files.size() != 2) {
    error = files.size() < 2 ? "a specification file and an OBJ scene are needed"
                             : "too many file names: '" + files[2] + "'";
    return false;
  }
  options.specification_path = files[0];
  options.scene_path = files[1];
  return FinishSiteOptions(options.site, error);
}
