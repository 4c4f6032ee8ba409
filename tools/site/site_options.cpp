// Reading the site options: every value checked, then their combination.
#include "tools/site/site_options.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "tools/sun/day_moments.h"
#include "tools/sun/sun_options.h"
#include "tools/sun/text_fields.h"
#include "tools/support/option_values.h"

namespace lumvera {

namespace {

// A length unit's name and how many metres one unit of it is; TakeLengthUnit reads this table by
// name and LengthUnitText reads it by value, so each entry is both accepted and printed back.
struct NamedLength {
  const char* name;
  double metres;
};
// Adding an entry here makes --length-unit accept its name and LengthUnitText print that name for
// its exact value; for example, "cm" is read as 0.01 and 0.01 prints as "cm".
constexpr NamedLength LENGTH_UNITS[] = {{"m", 1}, {"cm", 0.01}, {"mm", 0.001}};

// Pairs each exact, case-sensitive --units name with the LightUnit it selects.
struct NamedUnit {
  const char* name;
  LightUnit unit;
};
constexpr NamedUnit LIGHT_UNITS[] = {{"W", LightUnit::SOLAR_WATTS},
                                     {"PAR-W", LightUnit::PAR_WATTS},
                                     {"PAR-umol", LightUnit::PAR_MICROMOLES}};

// A number above 0 and at most high, the whole of text.
bool ReadPositive(const char* text, double high, double& value) {
  // Reads into a local first, so a refused value never reaches the option and the option keeps its
  // default or earlier value.
  double read = 0;
  // `!(read > 0)` refuses 0 and negatives, and it also refuses NaN, because any comparison with
  // NaN is false. With high 1, "0.5" passes, while "0" and "1.5" fail.
  if (!ReadDecimal(text, read) || !(read > 0) || read > high) return false;
  value = read;
  return true;
}

// Stores the message and returns false, so every refusal can be written as a single return
// statement.
bool Refuse(const std::string& message, std::string& error) {
  error = message;
  return false;
}

// Names are tried before numbers. Any other text must be a decimal above 0 and at most 1e6, such
// as "0.0254" for an OBJ drawn in inches.
bool TakeLengthUnit(const char* value, double& metres, std::string& error) {
  for (const NamedLength& unit : LENGTH_UNITS) {
    if (std::string_view(value) == unit.name) {
      metres = unit.metres;
      return true;
    }
  }
  // ReadPositive writes metres only on success, so a refused text leaves the previous unit in
  // place.
  if (ReadPositive(value, 1e6, metres)) return true;
  return Refuse(std::string("--length-unit needs m, cm, mm or the metres of one OBJ unit "
                            "(a number above 0), not '") +
                    value + "'",
                error);
}

// Unlike --length-unit, this accepts only the three exact names in LIGHT_UNITS and has no numeric
// form.
bool TakeLightUnit(const char* value, LightUnit& unit, std::string& error) {
  for (const NamedUnit& named : LIGHT_UNITS) {
    if (std::string_view(value) == named.name) {
      unit = named.unit;
      return true;
    }
  }
  return Refuse(std::string("--units needs W, PAR-W or PAR-umol, not '") + value + "'", error);
}

// Looks only at names, not values. Inside a row's reading it sees that row's own name and every
// option earlier on the command line; after parsing, it sees every option given.
bool Given(const SiteOptions& options, const char* name) {
  return std::find(options.names.begin(), options.names.end(), name) != options.names.end();
}

// The spans given, in the order of the command line.
std::vector<std::string> SpansGiven(const SiteOptions& options) {
  // Each span name is kept once, in its first position. A repeated "--day A --day B" therefore
  // counts as one span, whose text is the later one because day_text is overwritten.
  std::vector<std::string> spans;
  for (const std::string& name : options.names) {
    if ((name == "--time" || name == "--day" || name == "--weather") &&
        std::find(spans.begin(), spans.end(), name) == spans.end())
      spans.push_back(name);
  }
  return spans;
}

}  // namespace

// Each option's reading; the parser notes the option's name in options.names first.
const OptionRow<SiteOptions> SITE_OPTION_ROWS[SITE_OPTION_COUNT] = {
    {"--site", "LAT,LON", "the place, in degrees (north and east positive)",
     [](const char* value, SiteOptions& options, std::string& error) {
       // Marking the site as given is what makes FinishSiteOptions demand a span and admit options
       // other than --north and --length-unit.
       options.given = true;
       return ReadSiteOption(value, options.site, error);
     }},
    // --time and --day are read once --tz is known, wherever it stands on the command line.
    {"--time", "T",
     "one moment: YYYY-MM-DD HH:MM[:SS], optionally followed by its\noffset from UTC (+02:00, Z)",
     [](const char* value, SiteOptions& options, std::string&) {
       // Always succeeds here; a malformed time is only reported by FinishSiteOptions, after every
       // option has been read.
       options.time_text = value;
       return true;
     }},
    {"--day", "DATE", "a day, YYYY-MM-DD, from midnight to midnight",
     [](const char* value, SiteOptions& options, std::string&) {
       // Likewise, a malformed date is only reported by ReadDayOption inside FinishSiteOptions.
       options.day_text = value;
       return true;
     }},
    {"--interval", "MINUTES", "the moments of --day, MINUTES apart (default 30)",
     [](const char* value, SiteOptions& options, std::string& error) {
       // The right-hand string is built before it is assigned back into error, so the parser's
       // message survives behind the "--interval: " prefix.
       if (ParseIntervalMinutes(value, options.interval_minutes, error)) return true;
       return Refuse("--interval: " + error, error);
     }},
    {"--weather", "FILE",
     "the rows of a CSV weather file: time and global, optionally\ndirect (normal) and diffuse "
     "(horizontal), in W/m\xc2\xb2",
     [](const char* value, SiteOptions& options, std::string& error) {
       // Only an empty name is refused here; whether the file can be read is not checked while
       // parsing.
       if (*value == '\0') return Refuse("option --weather needs a file name", error);
       options.weather_path = value;
       return true;
     }},
    {"--timestamps", "T",
     "what a weather file's time stands for: instant (default), or\nend or centre of the "
     "interval whose mean the row is",
     [](const char* value, SiteOptions& options, std::string& error) {
       // Accepted with any span; FinishSiteOptions refuses it unless --weather is the span.
       return ParseTimestampMeaning(value, options.timestamps, error);
     }},
    {"--tz", "ZONE",
     "the zone of times without one: an offset from UTC (+02:00)\nor a zone of the tz database "
     "(Europe/Amsterdam), whose\ndaylight saving time it follows (default UTC)",
     [](const char* value, SiteOptions& options, std::string& error) {
       // This only reads the zone. The time and day that depend on it are read in
       // FinishSiteOptions, so --tz may stand after --time or --day.
       return ReadZoneOption(value, options.zone, error);
     }},
    {"--clear-sky", "MODEL",
     "without a weather file: ineichen (default), the clear sky of\nIneichen and Perez, or "
     "constant, K times the sun's light on\nthe horizontal outside the atmosphere",
     [](const char* value, SiteOptions& options, std::string& error) {
       // A kind set here replaces the CONSTANT kind that an earlier lone --clearness may have
       // chosen.
       if (std::string_view(value) == "ineichen") {
         options.clear_sky.kind = ClearSkyKind::INEICHEN_PEREZ;
       } else if (std::string_view(value) == "constant") {
         options.clear_sky.kind = ClearSkyKind::CONSTANT;
       } else {
         return Refuse(std::string("--clear-sky needs ineichen (the model of Ineichen and Perez) "
                                   "or constant (a constant clearness), not '") +
                           value + "'",
                       error);
       }
       return true;
     }},
    {"--linke", "T", "the Linke turbidity of the ineichen sky (default 3)",
     [](const char* value, SiteOptions& options, std::string& error) {
       // ReadPositive allows values above 0 up to 10, and the second test raises the floor to 1,
       // so 1 and 10 pass and 0.9 is refused.
       if (ReadPositive(value, 10, options.clear_sky.linke_turbidity) &&
           options.clear_sky.linke_turbidity >= 1)
         return true;
       return Refuse(
           std::string("--linke needs a Linke turbidity from 1 to 10, not '") + value + "'", error);
     }},
    {"--clearness", "K",
     "the K of the constant sky (default 0.75); given alone, it\nchooses that sky",
     [](const char* value, SiteOptions& options, std::string& error) {
       // A clearness alone asks for the constant clear sky it belongs to.
       if (!Given(options, "--clear-sky")) options.clear_sky.kind = ClearSkyKind::CONSTANT;
       // Given sees only options parsed so far. With "--clearness 0.6 --clear-sky ineichen", this
       // sets CONSTANT, the later row sets INEICHEN_PEREZ back, and FinishSiteOptions then refuses
       // the pair.
       if (ReadPositive(value, 1, options.clear_sky.clearness)) return true;
       return Refuse(
           std::string("--clearness needs a number above 0 and at most 1, not '") + value + "'",
           error);
     }},
    {"--sky", "MODEL",
     "the sky of the diffuse light: uniform, overcast (default) or\ncie:1 ... cie:15 (see "
     "lumvera-sky --help)",
     [](const char* value, SiteOptions& options, std::string& error) {
       // The sky reader's own message is kept behind a "--sky: " prefix.
       if (ReadSkyModel(value, options.sky, error)) return true;
       return Refuse("--sky: " + error, error);
     }},
    {"--sky-columns", "N", "the sky tables' elevations, 2 to 1000 (default 19)",
     [](const char* value, SiteOptions& options, std::string& error) {
       // The range comes from MIN_SKY_COLUMNS and MAX_SKY_COLUMNS. TakeWholeNumber composes the
       // message with the option's name.
       return TakeWholeNumber("--sky-columns", value, MIN_SKY_COLUMNS, MAX_SKY_COLUMNS,
                              options.sky_columns, error);
     }},
    {"--sky-rows", "N", "the sky tables' azimuths, 2 to 1000 (default 37)",
     [](const char* value, SiteOptions& options, std::string& error) {
       return TakeWholeNumber("--sky-rows", value, MIN_SKY_ROWS, MAX_SKY_ROWS, options.sky_rows,
                              error);
     }},
    {"--north", "AXIS",
     "the scene's axis that points north: +z (default), -z, +x or -x\n(y is up); the picture's "
     "north arrow follows it",
     [](const char* value, SiteOptions& options, std::string& error) {
       // As with --sky, the axis reader's message gets the option's name in front.
       if (ReadNorthAxis(value, options.north, error)) return true;
       return Refuse("--north: " + error, error);
     }},
    {"--units", "UNIT", "W (all solar radiation), PAR-W or PAR-umol (default)",
     [](const char* value, SiteOptions& options, std::string& error) {
       return TakeLightUnit(value, options.unit, error);
     }},
    {"--par-share", "F", "the PAR share of solar radiation (default 0.48)",
     [](const char* value, SiteOptions& options, std::string& error) {
       // The share must be above 0 and at most 1, so "0" and "1.2" are both refused.
       if (ReadPositive(value, 1, options.par.par_share)) return true;
       return Refuse(
           std::string("--par-share needs a number above 0 and at most 1, not '") + value + "'",
           error);
     }},
    {"--par-photons", "Q", "micromoles of photons per joule of PAR (default 4.57)",
     [](const char* value, SiteOptions& options, std::string& error) {
       // Values above 0 and up to 1e6 are accepted; the refusal text names only the lower bound.
       if (ReadPositive(value, 1e6, options.par.micromoles_per_joule)) return true;
       return Refuse(std::string("--par-photons needs the micromoles of one joule of PAR (a "
                                 "number above 0), not '") +
                         value + "'",
                     error);
     }},
    {"--length-unit", "L",
     "the length of one OBJ unit: m (default), cm, mm or metres;\nalso without --site, for the "
     "pictures' metres",
     [](const char* value, SiteOptions& options, std::string& error) {
       // One of the two options that FinishSiteOptions allows without --site.
       return TakeLengthUnit(value, options.metres_per_unit, error);
     }},
    {"--moments", "FILE",
     "also write the light of every moment and organ as CSV to\nFILE, as rates (one row per "
     "moment and organ)",
     [](const char* value, SiteOptions& options, std::string& error) {
       // As with --weather, only an empty name is refused here.
       if (*value == '\0') return Refuse("option --moments needs a file name", error);
       options.moments_path = value;
       return true;
     }},
};

bool FinishSiteOptions(SiteOptions& options, std::string& error) {
  // Without --site, the first option in command-line order other than --north or --length-unit is
  // named, for example "--day needs --site LAT,LON".
  if (!options.given) {
    // --north turns the picture's north arrow and --length-unit sets its scale bar in
    // metres, with or without a site.
    for (const std::string& name : options.names) {
      if (name != "--north" && name != "--length-unit")
        return Refuse(name + " needs --site LAT,LON", error);
    }
    return true;
  }
  // The checks run in order: exactly one span, then options tied to one span, then the clear-sky
  // pair, and finally the time or day is parsed, once --tz has surely been read.
  const std::vector<std::string> spans = SpansGiven(options);
  if (spans.empty())
    return Refuse("--site needs the moments to light: --time T, --day DATE or --weather FILE",
                  error);
  // Only the first two distinct spans are named, in command-line order, for example "--day and
  // --weather cannot be used together".
  if (spans.size() > 1)
    return Refuse(spans[0] + " and " + spans[1] +
                      " cannot be used together: give one of --time, --day and --weather",
                  error);
  // Given checks the name rather than the value, so even "--interval 30", the default, is refused
  // without --day.
  if (Given(options, "--interval") && spans[0] != "--day")
    return Refuse("--interval needs --day DATE", error);
  if (Given(options, "--timestamps") && spans[0] != "--weather")
    return Refuse("--timestamps needs --weather FILE", error);
  // The first of these, in this list's order, that was given alongside --weather is the one named.
  for (const char* clear : {"--clearness", "--clear-sky", "--linke"}) {
    if (Given(options, clear) && spans[0] == "--weather")
      return Refuse(
          std::string(clear) + " cannot be used with --weather: the weather file gives the light",
          error);
  }
  // The kind as it stands after every reading, so it reflects whichever of --clear-sky and a lone
  // --clearness set it last.
  const bool constant = options.clear_sky.kind == ClearSkyKind::CONSTANT;
  if (Given(options, "--clearness") && !constant)
    return Refuse("--clearness needs --clear-sky constant: the Ineichen-Perez sky takes --linke",
                  error);
  // This refuses --linke whether the constant sky came from --clear-sky constant or from a lone
  // --clearness.
  if (Given(options, "--linke") && constant)
    return Refuse(
        "--linke needs the Ineichen-Perez sky (--clear-sky ineichen, the default), not "
        "--clear-sky constant, which takes --clearness",
        error);
  // ReadTimeOption gets the final zone, so a --tz anywhere on the command line applies to the
  // time.
  if (spans[0] == "--time") {
    options.span = SiteSpan::TIME;
    return ReadTimeOption(options.time_text, options.zone, options.time, error);
  }
  if (spans[0] == "--day") {
    options.span = SiteSpan::DAY;
    // The day's text is read here, after all options; no zone is passed to ReadDayOption.
    return ReadDayOption(options.day_text, options.day, error);
  }
  // Reaching this point means the single span is --weather; the file itself is not opened here.
  options.span = SiteSpan::WEATHER;
  return true;
}

// Only an exact match with a table entry prints its name; any other value prints with %g and " m".
std::string LengthUnitText(double metres_per_unit) {
  for (const NamedLength& unit : LENGTH_UNITS) {
    if (metres_per_unit == unit.metres) return unit.name;
  }
  // %g gives at most six significant digits plus an exponent, so 0.0254 prints as "0.0254 m" and
  // 1234567 as "1.23457e+06 m", well within 32 characters.
  char text[32];
  std::snprintf(text, sizeof text, "%g m", metres_per_unit);
  return text;
}

}  // namespace lumvera
