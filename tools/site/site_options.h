// lumvera-run's options of light at a place and a time: where and when, the sky, the scene's
// north, and the units the absorbed light is reported in.
#pragma once

#include <string>
#include <vector>

#include "tools/sky/scene_frame.h"
#include "tools/sky/sky_model.h"
#include "tools/sky/sky_table.h"
#include "tools/sun/civil_time.h"
#include "tools/sun/clear_sky.h"
#include "tools/sun/irradiance_split.h"
#include "tools/sun/light_units.h"
#include "tools/sun/site.h"
#include "tools/sun/timestamp_meaning.h"
#include "tools/support/option_table.h"

namespace lumvera {

// The moments to light: one time, a day at an interval, or the rows of a weather file.
enum class SiteSpan { NONE, TIME, DAY, WEATHER };

// The diffuse light's sky when none is named: the same at every moment, so one field
// lights it for all of them, and the sky usually taken for diffuse light alone.
constexpr SkyKind DEFAULT_SITE_SKY = SkyKind::OVERCAST;
constexpr int DEFAULT_INTERVAL_MINUTES = 30;

struct SiteOptions {
  bool given = false;  // --site
  Site site;
  SiteSpan span = SiteSpan::NONE;
  Instant time;                                             // --time
  CivilDate day;                                            // --day
  int interval_minutes = DEFAULT_INTERVAL_MINUTES;          // --interval
  std::string weather_path;                                 // --weather
  std::string moments_path;                                 // --moments: "" for none
  TimestampMeaning timestamps = DEFAULT_TIMESTAMP_MEANING;  // --timestamps
  TimeZone zone;                                            // --tz; UTC by default
  ClearSky clear_sky;  // --clear-sky, --linke, --clearness: the light without a weather file
  SkyModel sky{DEFAULT_SITE_SKY, 0};  // --sky
  int sky_columns = DEFAULT_SKY_COLUMNS;
  int sky_rows = DEFAULT_SKY_ROWS;
  NorthAxis north = NorthAxis::PLUS_Z;  // --north; the picture's north arrow follows it
  LightUnit unit = DEFAULT_LIGHT_UNIT;  // --units
  ParSettings par;                      // --par-share, --par-photons
  double metres_per_unit = 1;           // --length-unit: the OBJ's unit of length
  // The options given, in order, and the texts that are read once the zone is known.
  std::vector<std::string> names;
  std::string time_text;
  std::string day_text;
};

// The site options, one row each, every one taking a value: lumvera-run's command line and
// its usage text read them from here. A row's reading expects the option's name to be
// noted in options.names already.
constexpr std::size_t SITE_OPTION_COUNT = 19;
extern const OptionRow<SiteOptions> SITE_OPTION_ROWS[SITE_OPTION_COUNT];

// Once every option is read: checks that they go together and reads the time or day in the
// zone of --tz. False with a message otherwise.
bool FinishSiteOptions(SiteOptions& options, std::string& error);

// "m", "cm", "mm", or the metres of one OBJ unit with %g.
std::string LengthUnitText(double metres_per_unit);

}  // namespace lumvera
