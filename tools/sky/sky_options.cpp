// The command line of lumvera-sky: every value checked before it is used.
#include "tools/sky/sky_options.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/sun/solar_position.h"
#include "tools/sun/sun_options.h"
#include "tools/support/option_names.h"
#include "tools/support/option_values.h"

const char* const SKY_USAGE =
    "USAGE: %s --model MODEL [--sun ELEVATION,AZIMUTH | --site LAT,LON --time T]\n"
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
    "Options:\n"
    "  --model MODEL        the sky model (required)\n"
    "  --sun ELEVATION,AZIMUTH\n"
    "                       the sun's elevation above the horizon (0 to 90) and its compass\n"
    "                       azimuth (from north, clockwise: east is 90), in degrees\n"
    "  --site LAT,LON       instead of --sun: the sun where it stands at this place\n"
    "                       (degrees, north and east positive) at the time of --time\n"
    "  --time T             YYYY-MM-DD HH:MM[:SS] or YYYY-MM-DDTHH:MM[:SS], optionally\n"
    "                       followed by its offset from UTC (+02:00, Z)\n"
    "  --tz ZONE            the zone of a --time without one: an offset from UTC (+02:00)\n"
    "                       or a zone of the tz database (Europe/Amsterdam) (default UTC)\n"
    "  --north AXIS         the scene's axis that points north: +z (default), -z, +x or -x;\n"
    "                       y is up and east is north x up (so with +z north, east is -x)\n"
    "  --columns N          elevations from the horizon to the zenith, 2 to 1000 (default 19:\n"
    "                       5 degrees apart)\n"
    "  --rows N             azimuths from 0 round to 360 degrees, 2 to 1000 (default 37:\n"
    "                       10 degrees apart)\n"
    "  -o FILE, --output FILE\n"
    "                       the sky file to write (required); an existing file is replaced\n"
    "                       only once the new one is complete\n"
    "  --help               this text\n"
    "\n"
    "The standard error stream gets the resolution and the mean cosine of the zenith angle\n"
    "of the directions Lumvera draws from the table, against the model's own: the error\n"
    "of the table's steps, below 1 %% at the default resolution for every model; it falls\n"
    "with the square of the step. Exit status: 0 done, 1 the file could not be written,\n"
    "2 a command line that cannot be used.\n";

namespace {

// The texts of --site, --time and --tz, read once every option is known.
struct MomentTexts {
  const char* site = nullptr;
  const char* time = nullptr;
  const char* zone = nullptr;
};

bool TakeSun(const char* value, SkyRequest& request, std::string& error) {
  double elevation = 0, azimuth = 0;
  if (!ParseNumberPair(value, elevation, azimuth) || elevation < 0 || elevation > 90) {
    error =
        std::string("--sun needs ELEVATION,AZIMUTH in degrees (elevation from 0 to 90), not '") +
        value + "'";
    return false;
  }
  request.sun_given = true;
  request.sun_elevation = elevation;
  request.sun_azimuth = azimuth;
  return true;
}

// Every option with a value: reads it into the options.
bool TakeOption(const std::string& name, const char* value, SkyOptions& options,
                MomentTexts& moment, std::string& error) {
  SkyRequest& request = options.request;
  if (name == "--site" || name == "--time" || name == "--tz") {
    (name == "--site" ? moment.site : name == "--time" ? moment.time : moment.zone) = value;
    return true;
  }
  if (name == "--model") {
    options.model_given = ReadSkyModel(value, request.model, error);
    return options.model_given;
  }
  if (name == "--sun") return TakeSun(value, request, error);
  if (name == "--north") return ReadNorthAxis(value, request.north, error);
  if (name == "--columns")
    return TakeWholeNumber(name, value, MIN_SKY_COLUMNS, MAX_SKY_COLUMNS, request.columns, error);
  if (name == "--rows")
    return TakeWholeNumber(name, value, MIN_SKY_ROWS, MAX_SKY_ROWS, request.rows, error);
  if (*value == '\0') {
    error = "option " + name + " needs a file name";
    return false;
  }
  options.output_path = value;
  return true;
}

bool TakesValue(const std::string& name) {
  return name == "--model" || name == "--sun" || name == "--north" || name == "--columns" ||
         name == "--rows" || name == "-o" || name == "--output" || name == "--site" ||
         name == "--time" || name == "--tz";
}

// With --site and --time, the sun where it stands at that place and moment. A sky the same
// in every azimuth takes no sun; one that brightens towards it needs it above the horizon.
bool PlaceTheSun(const MomentTexts& moment, SkyOptions& options, std::string& error) {
  if (moment.site == nullptr && moment.time == nullptr && moment.zone == nullptr) return true;
  if (moment.site == nullptr || moment.time == nullptr) {
    error = moment.site != nullptr   ? "--site needs --time T, the moment the sun is placed at"
            : moment.time != nullptr ? "--time needs --site LAT,LON, the place the sun is seen from"
                                     : "--tz needs --time T";
    return false;
  }
  if (options.request.sun_given) {
    error = "--sun and --site cannot be used together: the sun's place comes from one of them";
    return false;
  }
  if ((moment.zone != nullptr && !ReadZoneOption(moment.zone, options.zone, error)) ||
      !ReadSiteOption(moment.site, options.site, error) ||
      !ReadTimeOption(moment.time, options.zone, options.time, error))
    return false;
  options.moment_given = true;
  SkyRequest& request = options.request;
  if (!SkyDependsOnSun(request.model)) return true;
  const SolarPosition sun =
      ComputeSolarPosition(options.time, options.site.latitude, options.site.longitude);
  if (sun.elevation < 0) {
    char text[96];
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

bool ParseSkyOptions(int argc, const char* const* argv, SkyOptions& options, std::string& error) {
  MomentTexts moment;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (argument[0] != '-' || argument[1] == '\0') {
      error =
          std::string("unexpected argument '") + argument + "': the file to write goes after -o";
      return false;
    }
    std::string name;
    const char* inline_value = nullptr;
    SplitOption(argument, name, inline_value);
    if (name == "--help" || name == "-h") {
      if (inline_value != nullptr) {
        error = "option " + name + " takes no value";
        return false;
      }
      options.help = true;
    } else if (TakesValue(name)) {
      const char* value = nullptr;
      if (!TakeOptionValue(argc, argv, i, inline_value, value, error)) return false;
      if (!TakeOption(name, value, options, moment, error)) return false;
    } else {
      error = UnknownOptionMessage(name, SKY_USAGE);
      return false;
    }
  }
  if (options.help) return true;
  if (!options.model_given) {
    error = "a sky model is needed: --model MODEL (uniform, overcast, cie:1 to cie:15)";
    return false;
  }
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

std::string SunMomentText(const SkyOptions& options) {
  char place[96];
  std::snprintf(place, sizeof place, ": %.2f degrees high at compass azimuth %.2f",
                options.request.sun_elevation, options.request.sun_azimuth);
  return "the sun at " + SiteText(options.site) + " on " +
         FormatTimestamp(options.time, options.zone) + place;
}
