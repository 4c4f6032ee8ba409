// The command line of lumvera-sky: every value checked before it is used.
#include "tools/sky/sky_options.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/sun/solar_position.h"
#include "tools/sun/sun_options.h"
#include "tools/support/option_names.h"
#include "tools/support/option_table.h"
#include "tools/support/option_values.h"

namespace lumvera {

namespace {

// SkyUsage puts this text right after "USAGE: " and the program name, so its first line continues
// that line; the rows of SKY_OPTION_ROWS come between it and USAGE_TAIL.
const char* const USAGE_HEAD =
    "--model MODEL [--sun ELEVATION,AZIMUTH | --site LAT,LON --time T]\n"
    "                   [--tz ZONE] [--north AXIS] [--columns N] [--rows N] -o FILE\n"
    "Writes a sky file for Lumvera (its specification file's \"sky file\"): a sky's radiance\n"
    "over the upper hemisphere, as one table from which Lumvera draws the directions of the\n"
    "incoming light and in which it looks up the sky that rays leaving the scene see.\n"
    "\n"
    "Models:\n"
    "  uniform              the same radiance everywhere\n"
    "  overcast             the traditional overcast sky, (1 + 2 cos zenith) / 3\n"
    "  cie:1 ... cie:15     the CIE standard general skies, from overcast (1 to 5) to clear\n"
    "                       (12 and 13 are the CIE standard clear skies); all but cie:1,\n"
    "                       cie:3 and cie:5 brighten towards the sun and need its place\n"
    "\n"
    "Options:\n";

// The exit statuses named here are the ones RunLumveraSky returns.
const char* const USAGE_TAIL =
    "\n"
    "The standard error stream gets the resolution and the mean cosine of the zenith angle\n"
    "of the directions Lumvera draws from the table, against the model's own: the error\n"
    "of the table's steps, below 1 % at the default resolution for every model; it falls\n"
    "with the square of the step. Exit status: 0 done, 1 the file could not be written,\n"
    "2 a command line that cannot be used.\n";

}  // namespace

namespace {

// The texts of --site, --time and --tz, read once every option is known.
struct MomentTexts {
  // A null pointer means the option was not given. The texts stay unread until the loop ends
  // because --time is read in the zone of --tz, and --tz may come after it.
  const char* site = nullptr;
  const char* time = nullptr;
  const char* zone = nullptr;
};

// Elevations from 0 to 90 inclusive pass; the azimuth is kept as given, so -45 stays -45. A text
// that is not a pair, such as "30", is refused like an elevation of 95. On failure the request is
// left as it was.
bool TakeSun(const char* value, SkyRequest& request, std::string& error) {
  double elevation = 0, azimuth = 0;
  if (!ParseNumberPair(value, elevation, azimuth) || elevation < 0 || elevation > 90) {
    error =
        std::string("--sun needs ELEVATION,AZIMUTH in degrees (elevation from 0 to 90), not '") +
        value + "'";
    return false;
  }
  // PlaceTheSun later refuses --site next to --sun through this flag.
  request.sun_given = true;
  request.sun_elevation = elevation;
  request.sun_azimuth = azimuth;
  return true;
}

// The options being read, and the texts of --site, --time and --tz until all are known.
struct SkyReading {
  // A reference to the caller's options, so every taker writes straight into them.
  SkyOptions& options;
  MomentTexts moment;
};

// Each row gives the name, the value placeholder (null for a flag), the help text and the taker;
// -o also answers to --output. --site, --time and --tz only store their text, so the last one
// given stands.
const OptionRow<SkyReading> SKY_OPTION_ROWS[] = {
    {"--model", "MODEL", "the sky model (required)",
     [](const char* value, SkyReading& r, std::string& error) {
       // On failure ReadSkyModel has already set the message, and the false ends the parse.
       r.options.model_given = ReadSkyModel(value, r.options.request.model, error);
       return r.options.model_given;
     }},
    {"--sun", "ELEVATION,AZIMUTH",
     "the sun's elevation above the horizon (0 to 90) and its compass\nazimuth (from north, "
     "clockwise: east is 90), in degrees",
     [](const char* value, SkyReading& r, std::string& error) {
       return TakeSun(value, r.options.request, error);
     }},
    {"--site", "LAT,LON",
     "instead of --sun: the sun where it stands at this place\n(degrees, north and east "
     "positive) at the time of --time",
     [](const char* value, SkyReading& r, std::string&) {
       // This stores a pointer into argv, unchecked. ReadSiteOption reads it in PlaceTheSun.
       r.moment.site = value;
       return true;
     }},
    {"--time", "T",
     "YYYY-MM-DD HH:MM[:SS] or YYYY-MM-DDTHH:MM[:SS], optionally\nfollowed by its offset from "
     "UTC (+02:00, Z)",
     [](const char* value, SkyReading& r, std::string&) {
       r.moment.time = value;
       return true;
     }},
    {"--tz", "ZONE",
     "the zone of a --time without one: an offset from UTC (+02:00)\nor a zone of the tz "
     "database (Europe/Amsterdam) (default UTC)",
     [](const char* value, SkyReading& r, std::string&) {
       r.moment.zone = value;
       return true;
     }},
    {"--north", "AXIS",
     "the scene's axis that points north: +z (default), -z, +x or -x;\ny is up and east is "
     "north x up (so with +z north, east is -x)",
     [](const char* value, SkyReading& r, std::string& error) {
       return ReadNorthAxis(value, r.options.request.north, error);
     }},
    {"--columns", "N",
     "elevations from the horizon to the zenith, 2 to 1000 (default 19:\n5 degrees apart)",
     [](const char* value, SkyReading& r, std::string& error) {
       // The bounds 2 and 1000 appear in the refusal, e.g. "--columns needs a whole number from 2
       // to 1000, not '1'".
       return TakeWholeNumber("--columns", value, MIN_SKY_COLUMNS, MAX_SKY_COLUMNS,
                              r.options.request.columns, error);
     }},
    {"--rows", "N",
     "azimuths from 0 round to 360 degrees, 2 to 1000 (default 37:\n10 degrees apart)",
     [](const char* value, SkyReading& r, std::string& error) {
       return TakeWholeNumber("--rows", value, MIN_SKY_ROWS, MAX_SKY_ROWS, r.options.request.rows,
                              error);
     }},
    {"-o", "FILE",
     "the sky file to write (required); an existing file is replaced\nonly once the new one is "
     "complete",
     [](const char* value, SkyReading& r, std::string& error) {
       // An empty name, as in -o "", is refused here. A missing one is caught by the
       // required-option check after the loop.
       if (*value == '\0') {
         error = "option -o needs a file name";
         return false;
       }
       r.options.output_path = value;
       return true;
     },
     "--output"},
    {"--help", nullptr, "this text",
     [](const char*, SkyReading& r, std::string&) {
       // The parse does not stop here: later arguments are still read, so an unknown option after
       // --help still fails.
       r.options.help = true;
       return true;
     }},
};

// With --site and --time, the sun where it stands at that place and moment. A sky the same
// in every azimuth takes no sun; one that brightens towards it needs it above the horizon.
bool PlaceTheSun(const MomentTexts& moment, SkyOptions& options, std::string& error) {
  // None of the three was given, so any sun comes from --sun or is not needed.
  if (moment.site == nullptr && moment.time == nullptr && moment.zone == nullptr) return true;
  // The message names what is missing. With --site alone, --time is asked for; with --time alone,
  // --site; with only --tz (e.g. --sun 30,180 --tz +1), --time.
  if (moment.site == nullptr || moment.time == nullptr) {
    error = moment.site != nullptr   ? "--site needs --time T, the moment the sun is placed at"
            : moment.time != nullptr ? "--time needs --site LAT,LON, the place the sun is seen from"
                                     : "--tz needs --time T";
    return false;
  }
  // At this point sun_given can only come from --sun, because this function sets it further down.
  if (options.request.sun_given) {
    error = "--sun and --site cannot be used together: the sun's place comes from one of them";
    return false;
  }
  // The zone is read first because ReadTimeOption reads the time in options.zone. The
  // short-circuit keeps the first failing reader's message.
  if ((moment.zone != nullptr && !ReadZoneOption(moment.zone, options.zone, error)) ||
      !ReadSiteOption(moment.site, options.site, error) ||
      !ReadTimeOption(moment.time, options.zone, options.time, error))
    return false;
  // This is set even for a sky that takes no sun, so RunLumveraSky can say that --site and --time
  // are not used.
  options.moment_given = true;
  SkyRequest& request = options.request;
  // An azimuth-independent sky leaves sun_given false and accepts any moment, night included.
  if (!SkyDependsOnSun(request.model)) return true;
  const SolarPosition sun =
      ComputeSolarPosition(options.time, options.site.latitude, options.site.longitude);
  // Only a negative elevation is refused; a sun exactly on the horizon passes, as --sun's range
  // allows 0.
  if (sun.elevation < 0) {
    char text[96];
    // The elevation is negated so the message gives a positive distance below the horizon.
    std::snprintf(text, sizeof text, "the sun is %.2f degrees below the horizon at ",
                  -sun.elevation);
    error = text + SiteText(options.site) + " on " + FormatTimestamp(options.time, options.zone) +
            "; " + SkyModelName(request.model) +
            " brightens towards the sun and needs it above the horizon";
    return false;
  }
  request.sun_given = true;
  request.sun_elevation = sun.elevation;
  request.sun_azimuth = sun.azimuth;
  return true;
}

}  // namespace

std::string SkyUsage(const char* program) {
  return std::string("USAGE: ") + program + " " + USAGE_HEAD + OptionUsage(SKY_OPTION_ROWS) +
         USAGE_TAIL;
}

bool ParseSkyOptions(int argc, const char* const* argv, SkyOptions& options, std::string& error) {
  // The moment texts start null; reading writes the other options straight into options.
  SkyReading reading{options, {}};
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    // Positional arguments and a lone "-" are refused, since the output file comes only through
    // -o.
    if (argument[0] != '-' || argument[1] == '\0') {
      error =
          std::string("unexpected argument '") + argument + "': the file to write goes after -o";
      return false;
    }
    std::string name;
    const char* inline_value = nullptr;
    // This splits a "--rows=19" form into name and inline value; the value stays null when there
    // is no "=".
    SplitOption(argument, name, inline_value);
    // -h is folded into --help here, while -o's long name comes from its row.
    if (name == "-h") name = "--help";
    const OptionRow<SkyReading>* row = FindOptionRow(SKY_OPTION_ROWS, name);
    // The message is built from every row name; the tests show it suggesting a close one ("did you
    // mean --columns?").
    if (row == nullptr) {
      std::vector<std::string> names;
      AddOptionNames(SKY_OPTION_ROWS, names);
      error = UnknownOptionMessage(name, names);
      return false;
    }
    const char* value = nullptr;
    // A flag given as "--help=yes" is refused rather than ignored.
    if (row->value == nullptr && inline_value != nullptr) {
      error = "option " + name + " takes no value";
      return false;
    }
    // The value comes inline or from the next argument; a trailing "--output" gives "option
    // --output needs a value".
    if (row->value != nullptr && !TakeOptionValue(argc, argv, i, inline_value, value, error))
      return false;
    if (!row->take(value, reading, error)) return false;
  }
  const MomentTexts& moment = reading.moment;
  // --help returns before the required options are checked, so "-h" alone succeeds.
  if (options.help) return true;
  // The checks run in a fixed order: model, then the sun, then the output file. So "--model
  // cie:12" alone reports the missing sun, not the missing -o.
  if (!options.model_given) {
    error = "a sky model is needed: --model MODEL (uniform, overcast, cie:1 to cie:15)";
    return false;
  }
  // This runs before the sun check, so a sun placed by --site and --time counts as given.
  if (!PlaceTheSun(moment, options, error)) return false;
  if (SkyDependsOnSun(options.request.model) && !options.request.sun_given) {
    error = SkyModelName(options.request.model) +
            " brightens towards the sun: give the sun's place with --sun ELEVATION,AZIMUTH or "
            "--site LAT,LON --time T";
    return false;
  }
  if (options.output_path.empty()) {
    error = "the file to write is needed: -o FILE";
    return false;
  }
  return true;
}

// The sun, site, time and zone used here are only set once PlaceTheSun has placed the sun.
// RunLumveraSky calls this only for a sun-dependent sky with moment_given.
std::string SunMomentText(const SkyOptions& options) {
  char place[96];
  std::snprintf(place, sizeof place, ": %.2f degrees high at compass azimuth %.2f",
                options.request.sun_elevation, options.request.sun_azimuth);
  return "the sun at " + SiteText(options.site) + " on " +
         FormatTimestamp(options.time, options.zone) + place;
}

}  // namespace lumvera
