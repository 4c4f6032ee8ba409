// The moments of a site run and their light.
#include "tools/site/site_moments.h"

#include "tools/sun/day_moments.h"
#include "tools/sun/weather_checks.h"
#include "tools/sun/weather_file.h"

namespace lumvera {

namespace {

SolarPosition SunAt(Instant instant, const Site& site) {
  return ComputeSolarPosition(instant, site.latitude, site.longitude);
}

bool WeatherMoments(const SiteOptions& options, SiteMoments& out, std::string& error) {
  WeatherData data;
  if (!ReadWeatherFile(options.weather_path, options.zone, data, error)) return false;
  std::vector<Instant> instants;
  for (const WeatherRow& row : data.rows) instants.push_back(row.time);
  // weighted[i] gives the instant and weight for data.rows[i], and the loop below reads both by
  // the same index.
  const std::vector<Moment> weighted =
      RowMoments(instants, options.timestamps, data.shortest_spacing_milliseconds);
  // A single weather row is taken as rates, like SiteSpan::TIME: its weight is 1 instead of a span
  // in seconds.
  out.rates = data.rows.size() == 1;
  std::vector<PlacedRow> placed;
  for (std::size_t i = 0; i < data.rows.size(); ++i) {
    const WeatherRow& row = data.rows[i];
    SiteMoment moment;
    moment.instant = weighted[i].instant;
    moment.weight = out.rates ? 1 : weighted[i].weight_seconds;
    moment.sun = SunAt(moment.instant, options.site);
    // placed points into data.rows, so it is read only while data is alive, before this function
    // returns.
    placed.push_back({&row, moment.instant, moment.sun});
    // When the file gives direct and diffuse parts they are combined with the sun; otherwise the
    // global value is split by the sun's position.
    moment.light = data.has_parts
                       ? CombineParts(row.direct_normal, row.diffuse_horizontal, moment.sun)
                       : SplitGlobal(row.global, moment.sun);
    out.moments.push_back(moment);
  }
  out.notes = WeatherNotes(data, options.weather_path);
  // Warnings about the placed rows follow the file's notes in out.notes.
  for (std::string& warning : WeatherWarnings(placed, data.has_parts, options.site.longitude,
                                              options.zone, options.weather_path))
    out.notes.push_back(std::move(warning));
  return true;
}

}  // namespace

SiteMoment ClearDayMoment(Instant instant, double weight, const Site& site, const ClearSky& sky) {
  SiteMoment moment;
  moment.instant = instant;
  moment.weight = weight;
  moment.sun = SunAt(instant, site);
  moment.light = ClearSkyLight(moment.sun, sky);
  return moment;
}

bool MakeSiteMoments(const SiteOptions& options, SiteMoments& out, std::string& error) {
  // Resetting out means no moments or notes from an earlier call ever remain.
  out = SiteMoments{};
  switch (options.span) {
    case SiteSpan::TIME:
      // A single time gives one moment of weight 1, read as rates.
      out.rates = true;
      out.moments.push_back(ClearDayMoment(options.time, 1, options.site, options.clear_sky));
      return true;
    case SiteSpan::DAY:
      // A day gives the clear-sky moments of DayMoments, each weighted by its span in seconds.
      for (const Moment& moment : DayMoments(options.day, options.zone, options.interval_minutes))
        out.moments.push_back(
            ClearDayMoment(moment.instant, moment.weight_seconds, options.site, options.clear_sky));
      return true;
    case SiteSpan::WEATHER:
      return WeatherMoments(options, out, error);
    // NONE falls through to the error below.
    case SiteSpan::NONE:
      break;
  }
  error = "no moments to light";
  return false;
}

}  // namespace lumvera
