// The command line of lumvera-run: options before or between the two file names, each
// read by its row of the option table and its value checked before it is used.
#include "tools/lumvera_run/options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/settings.h"
#include "tools/support/option_names.h"
#include "tools/support/option_table.h"
#include "tools/support/option_values.h"

namespace lumvera {

namespace {

// The usage text after the program name; RunUsage puts "USAGE: " and the program in front of it
// and the option table after it.
const char* const USAGE_HEAD =
    "[options] SPECIFICATION_FILE SCENE.obj\n"
    "Lights a canopy given as a Wavefront OBJ file and prints, for every organ (each \"o\"\n"
    "or \"g\" of the file), the light it absorbs under the light model the first file gives.\n"
    "The light runs in-process; with --field it runs in the field program Lumvera,\n"
    "with the same answers.\n"
    "\n"
    "The table: \"area\" is the organ's one-sided area, in the OBJ's units squared. The\n"
    "light (\"light 1\" per spectrum sample; with several runs its \"mean\" and \"sd\") is\n"
    "counted in the light that one unit of area across the beam of a source of\n"
    "intensity 1 receives: a black leaf of area A under vertical rays absorbs A, and\n"
    "under a sun 30 degrees high A/2. \"absorbed per area\" sums the samples' light over\n"
    "the area. \"relative\" divides that by what an unshaded horizontal black leaf absorbs\n"
    "under the same light: 1 is as much as the top of the canopy would get. \"noise %\"\n"
    "estimates the standard error of the organ's light. A summary follows the table.\n"
    "\n"
    "Options:\n";

// RunUsage prints this between the run options and the site options.
const char* const SITE_HEAD =
    "\n"
    "Light at a place and a time, instead of the light of the specification file (which\n"
    "must then have no \"light source\", \"sky file\" or \"rays from objects\" line): the\n"
    "sun and the sky of every moment, each lit on its own on the one scene (with --field,\n"
    "each in a field of its own). The light columns then count the light in units of the\n"
    "global irradiance: 1 per unit area is what an unshaded horizontal black leaf absorbs.\n"
    "More columns give the absorbed light in physical units: a rate for one moment, the\n"
    "sum over a day or a weather file.\n";

// A whole number from 1 to high for the option `name`; what names the unit in
// the message ("a whole number", "whole seconds").
bool TakeCount(const std::string& name, const char* value, const char* what, long high, int& out,
               std::string& error) {
  // ParseWholeNumber checks the range. On failure out is left as it was and the message quotes the
  // value, as "--steps needs a whole number from 1 to 1000000, not '0'".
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
  // Only the elevation is range-checked, so any azimuth that parses is accepted, as "400,45".
  return ParseNumberPair(text, azimuth, elevation) && elevation >= -90 && elevation <= 90;
}

bool ParseSeconds(const char* text, double& seconds) {
  char* end = nullptr;
  seconds = std::strtod(text, &end);
  // The whole text must be a finite number from 0 to 86400, a day: "2.5" passes, while "2s", "-1"
  // and "inf" fail. seconds is written even when the check fails.
  return end != text && *end == '\0' && std::isfinite(seconds) && seconds >= 0 && seconds <= 86400;
}

bool TakeFileName(const char* option, const char* value, std::string& path, std::string& error) {
  // An empty value, as from --csv=, is refused; any other text is taken as the path without
  // further checks.
  if (*value == '\0') {
    error = std::string("option ") + option + " needs a file name";
    return false;
  }
  path = value;
  return true;
}

// Sets the flag and returns true, so a row can chain it after a check with &&.
bool TurnOn(bool& setting) {
  setting = true;
  return true;
}

// Each row gives the name, the value's placeholder (null for an option without one), the help text
// with its own line breaks, and a function that checks the value and stores it. The usage lists
// the rows in this order.
const OptionRow<RunOptions> RUN_OPTION_ROWS[] = {
    {"--steps", "N", "repeat the step N times (default 1)",
     [](const char* value, RunOptions& o, std::string& error) {
       // The upper limits of --steps, --layers and --timeout are fixed in their rows; --timeout's
       // 604800 seconds is a week.
       return TakeCount("--steps", value, "a whole number", 1000000, o.steps, error);
     }},
    {"--up", "AXIS",
     "the OBJ's axis that points up: y (default) or z, whose scene\nis turned so that its +y "
     "points north (+z)",
     [](const char* value, RunOptions& o, std::string& error) {
       return ParseUpAxis(value, o.up, error);
     }},
    {"--csv", "FILE", "also write the table as CSV to FILE",
     [](const char* value, RunOptions& o, std::string& error) {
       return TakeFileName("--csv", value, o.csv_path, error);
     }},
    {"--svg", "FILE",
     "draw the canopy into FILE, each organ coloured by its\nrelative light, over the obstacles "
     "in grey",
     [](const char* value, RunOptions& o, std::string& error) {
       return TakeFileName("--svg", value, o.svg_path, error);
     }},
    {"--view-3d", "FILE",
     "write the canopy in 3-D into FILE, one HTML page that any\nbrowser opens offline: turn it, "
     "point at a leaf to read its\nrow of the table, hide what lies above a height",
     [](const char* value, RunOptions& o, std::string& error) {
       return TakeFileName("--view-3d", value, o.view_3d_path, error);
     }},
    {"--colour", "WHAT",
     "what the pictures' colours show: relative (default; the\nlight relative to an unshaded "
     "leaf), absorbed (the organ's\nabsorbed light) or per-area (that per unit area); in\n"
     "physical units with --site",
     [](const char* value, RunOptions& o, std::string& error) {
       return ParseColourMeaning(value, o.colour, error);
     }},
    {"--profile", "FILE",
     "draw the profile by height into FILE (SVG): each layer's\nleaf area and absorbed light, "
     "its error as a band, and\nBeer's law in a periodic canopy",
     [](const char* value, RunOptions& o, std::string& error) {
       return TakeFileName("--profile", value, o.profile_path, error);
     }},
    {"--profile-csv", "FILE", "write the profile's numbers as CSV to FILE",
     [](const char* value, RunOptions& o, std::string& error) {
       return TakeFileName("--profile-csv", value, o.profile_csv_path, error);
     }},
    {"--layers", "N", "layers of equal height of the profile (default 10)",
     [](const char* value, RunOptions& o, std::string& error) {
       return TakeCount("--layers", value, "a whole number", 1000, o.layers, error);
     }},
    {"--scale", "MIN,MAX", "the picture's colour scale (default: the values' range)",
     [](const char* value, RunOptions& o, std::string& error) {
       // !(low < high) refuses equal bounds such as "1,1" as well as NaN. scale_fixed is set only
       // for a good pair.
       if (!ParseNumberPair(value, o.scale_low, o.scale_high) || !(o.scale_low < o.scale_high)) {
         error = std::string("--scale needs MIN,MAX with MIN below MAX, not '") + value + "'";
         return false;
       }
       return TurnOn(o.scale_fixed);
     }},
    {"--view", "AZ,EL",
     "viewing direction of the picture in degrees: the compass\nazimuth the viewer looks "
     "towards (0 north, 90 east) and\nthe elevation it looks down from (default 0,90: from\n"
     "straight above, north up)",
     [](const char* value, RunOptions& o, std::string& error) {
       if (ParseView(value, o.view_azimuth, o.view_elevation)) return true;
       error = std::string(
                   "--view needs AZIMUTH,ELEVATION in degrees (elevation from -90 to "
                   "90), not '") +
               value + "'";
       return false;
     }},
    {"--field", nullptr,
     "light the canopy through the field program, Lumvera beside\nthis tool (--field=PATH: that "
     "one), in a private working\ndirectory, rather than in-process; the answers are the same",
     [](const char* value, RunOptions& o, std::string& error) {
       // value is non-null only for --field=PATH, so a plain --field keeps any path set before, as
       // by --lumvera.
       if (value != nullptr && !TakeFileName("--field", value, o.lumvera_path, error)) return false;
       return TurnOn(o.field);
     }},
    {"--ground", nullptr,
     "lay a ground under the canopy over the whole domain, black\n(--ground R or --ground=R: of "
     "reflectance R), reported as\nthe organ 'ground': the light that reaches the soil; "
     "in-process\n"
     "only",
     [](const char* value, RunOptions& o, std::string& error) {
       // given is set even when the reflectance then fails to parse, and a missing value leaves
       // the reflectance as it was.
       o.ground.given = true;
       return value == nullptr || ReadGroundReflectance(value, o.ground, error);
     }},
    {"--lumvera", "PATH", "the field program to run; implies --field",
     [](const char* value, RunOptions& o, std::string& error) {
       return TakeFileName("--lumvera", value, o.lumvera_path, error) && TurnOn(o.field);
     }},
    {"--mpi", "COMMAND",
     "start the field through an MPI launcher, as \"mpirun -n 4\";\nthe field program is then "
     "Lumvera-mpi beside this tool;\nimplies --field",
     [](const char* value, RunOptions& o, std::string& error) {
       // The launcher goes to the field as one quoted word.
       if (std::strchr(value, '"') != nullptr || value[strspn(value, " \t")] == '\0') {
         error = std::string("--mpi needs a launcher's command without double quotes, not '") +
                 value + "'";
         return false;
       }
       // The test above refuses any double quote, since the launcher travels as one quoted word,
       // and a value of blanks only; any other value is stored as written.
       o.mpi_launcher = value;
       return TurnOn(o.field);
     }},
    {"--timeout", "SECONDS",
     "stop the step (and its field) and fail when it takes longer\n(default: no limit)",
     [](const char* value, RunOptions& o, std::string& error) {
       return TakeCount("--timeout", value, "whole seconds", 604800, o.timeout_seconds, error);
     }},
    {"--threads", "N",
     "threads of the light simulation (default: every core;\na \"threads\" line of the "
     "specification file counts when\nthis option is not given); the answers for a seed are "
     "the\nsame for any number of threads",
     [](const char* value, RunOptions& o, std::string& error) {
       long threads = 0;
       // Unlike TakeCount's ranges, 0 is allowed here and stands for every core. threads_given
       // records that the option was given, so it counts over a "threads" line of the
       // specification file.
       if (!ParseWholeNumber(value, 0, MAX_THREADS, threads)) {
         error = "--threads needs a whole number from 0 (every core) to " +
                 std::to_string(MAX_THREADS) + ", not '" + value + "'";
         return false;
       }
       o.threads = static_cast<int>(threads);
       return TurnOn(o.threads_given);
     }},
    {"--progress", "SECONDS",
     "show a step's progress once it has run SECONDS (default 2)\nand, when the standard error "
     "stream is no terminal, as a\nline at most every SECONDS (default 5)",
     [](const char* value, RunOptions& o, std::string& error) {
       if (ParseSeconds(value, o.progress_seconds)) return true;
       error = std::string("--progress needs seconds from 0 to 86400, not '") + value + "'";
       return false;
     }},
    {"--keep", nullptr,
     "keep the field's private working directory and say where\nit is; implies --field",
     [](const char*, RunOptions& o, std::string&) { return TurnOn(o.keep) && TurnOn(o.field); }},
    {"--quiet", nullptr, "only warnings and errors on the standard error stream",
     [](const char*, RunOptions& o, std::string&) { return TurnOn(o.quiet); }},
    {"--help", nullptr, "this text",
     [](const char*, RunOptions& o, std::string&) { return TurnOn(o.help); }},
    {"--version", nullptr, "print the version and stop",
     [](const char*, RunOptions& o, std::string&) { return TurnOn(o.version); }},
};

// The names of both tables, passed to UnknownOptionMessage with a name that matched no row.
std::vector<std::string> KnownNames() {
  std::vector<std::string> names;
  AddOptionNames(RUN_OPTION_ROWS, names);
  AddOptionNames(SITE_OPTION_ROWS, names);
  return names;
}

// Reads the option argv[i] (i moves past its value); false with a message.
// A word that reads as a number as a whole: "0.2", "-1", "1e-1".
bool IsNumber(const char* word) {
  // The parsed value is discarded; all that matters is whether the whole word parses, so "0.2" is
  // a number while "0.2x" and "r" are not.
  char* end = nullptr;
  std::strtod(word, &end);
  return end != word && *end == '\0';
}

bool TakeRunOption(int argc, const char* const* argv, int& i, RunOptions& options,
                   std::string& error) {
  std::string name;
  const char* inline_value = nullptr;
  // inline_value stays null when the word carries no value of its own; the code below treats a
  // non-null one as the --name=VALUE form.
  SplitOption(argv[i], name, inline_value);
  // -h is the only short form, renamed before the lookup so that it finds the --help row.
  if (name == "-h") name = "--help";
  const OptionRow<RunOptions>* run = FindOptionRow(RUN_OPTION_ROWS, name);
  // The run rows are searched first, so a name found in both tables goes to its run row.
  const OptionRow<SiteOptions>* site =
      run == nullptr ? FindOptionRow(SITE_OPTION_ROWS, name) : nullptr;
  if (run == nullptr && site == nullptr) {
    error = UnknownOptionMessage(name, KnownNames());
    return false;
  }
  const char* value = nullptr;
  if (name == "--field") {
    // Its program is optional, so only --field=PATH names one.
    value = inline_value;
  } else if (name == "--ground") {
    // The reflectance is optional: the next word is it only when it is a number.
    value = inline_value;
    // For "--ground 0.2 scene.obj" the 0.2 is taken as the reflectance and skipped, while in
    // "--ground spec.txt" the next word stays a file name. A negative number such as "-1" is taken
    // too, even though it starts with '-'.
    if (value == nullptr && i + 1 < argc && IsNumber(argv[i + 1])) value = argv[++i];
  } else if ((run != nullptr ? run->value : site->value) == nullptr) {
    if (inline_value != nullptr) {
      error = "option " + name + " takes no value";
      return false;
    }
  } else if (!TakeOptionValue(argc, argv, i, inline_value, value, error)) {
    return false;
  }
  if (run != nullptr) return run->take(value, options, error);
  // Each site option's name is recorded in the order given, repeats included, before its value is
  // checked.
  options.site.names.push_back(name);
  return site->take(value, options.site, error);
}

}  // namespace

// The usage is built from the tables, so a new row appears in the help with no other change.
std::string RunUsage(const char* program) {
  return std::string("USAGE: ") + program + " " + USAGE_HEAD + OptionUsage(RUN_OPTION_ROWS) +
         SITE_HEAD + OptionUsage(SITE_OPTION_ROWS);
}

std::string RunVersion(const char* program) {
  return std::string(program) + " " + LUMVERA_VERSION + "\n";
}

bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error) {
  std::vector<std::string> files;
  bool only_files = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    // A word that does not start with '-', a lone "-", or any word after "--" is a file name, so
    // file names may come before, between or after the options.
    if (only_files || argument[0] != '-' || argument[1] == '\0') {
      files.emplace_back(argument);
      continue;
    }
    if (std::strcmp(argument, "--") == 0) {
      only_files = true;
      continue;
    }
    // i may move past the option's value here.
    if (!TakeRunOption(argc, argv, i, options, error)) return false;
  }
  // With --help or --version the file names are not checked, so "--help" on its own is enough.
  if (options.help || options.version) return true;
  if (files.size() != 2) {
    // No file or one file gives the first message; with three or more, the first extra name is
    // quoted.
    error = files.size() < 2 ? "a specification file and an OBJ scene are needed"
                             : "too many file names: '" + files[2] + "'";
    return false;
  }
  options.specification_path = files[0];
  options.scene_path = files[1];
  // The site options are checked against one another only once every argument has been read.
  return FinishSiteOptions(options.site, error);
}

}  // namespace lumvera
