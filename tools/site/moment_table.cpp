// The light per moment and organ of a run at a place.
#include "tools/site/moment_table.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/reports/csv_cell.h"
#include "tools/sun/light_units.h"

namespace lumvera {

namespace {

// One field's worth at one moment per unit of its answer, in W/m² of a surface across the
// beam (the sun) or of a horizontal one (the sky); 0 when the field serves another moment.
double WorthAt(const PlannedSession& session, const SiteMoment& moment, int index) {
  // A field whose session serves one moment counts only at that moment's index, while an
  // EVERY_MOMENT session counts at each moment.
  if (session.moment != EVERY_MOMENT && session.moment != index) return 0;
  if (session.light == SessionLight::SUN) return moment.light.direct_normal;
  const double cosine = session.sky_file.table_mean_cosine;
  // The sky's horizontal diffuse light is divided by the sky file's mean cosine to give its worth
  // per unit of answer; for example 100 W/m² with a cosine of 0.5 gives 200. A cosine of 0 or less
  // gives 0, and MomentRows then skips the field.
  return cosine > 0 ? moment.light.diffuse_horizontal / cosine : 0;
}

std::string Number(double value) {
  char text[32];
  // %.9g keeps up to nine significant digits and drops trailing zeros, so 270 prints as "270".
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

}  // namespace

std::string IsoTimestamp(Instant instant, const TimeZone& zone) {
  std::string text = FormatLocalTime(instant, zone);
  // The space after the ten-character date becomes the ISO 8601 'T'; any other text is left
  // unchanged.
  if (text.size() > 10 && text[10] == ' ') text[10] = 'T';
  const int offset = OffsetMinutesAt(zone, instant);
  char sign[16];
  // The offset is in minutes, and the sign comes from it while hours and minutes come from its
  // absolute value, so -330 becomes "-05:30".
  std::snprintf(sign, sizeof sign, "%c%02d:%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60,
                std::abs(offset) % 60);
  return text + sign;
}

std::vector<MomentRow> MomentRows(const SiteMoments& moments, const SitePlan& plan,
                                  const std::vector<FieldLight>& fields,
                                  const std::vector<Organ>& organs, double spectrum,
                                  const SiteOptions& options) {
  // A square unit in m²; at 0.5 m per unit, one unit of area is 0.25 m².
  const double square_metres = options.metres_per_unit * options.metres_per_unit;
  std::vector<MomentRow> rows;
  for (std::size_t m = 0; m < moments.moments.size(); ++m) {
    const SiteMoment& moment = moments.moments[m];
    // This moment's rows start at first, one per organ, so rows[first + o] is organ o's row at
    // moment m.
    const std::size_t first = rows.size();
    std::vector<double> variance(organs.size(), 0);
    for (std::size_t o = 0; o < organs.size(); ++o) rows.push_back({m, o});
    for (const FieldLight& field : fields) {
      const PlannedSession& session = plan.sessions[field.session];
      const double worth = WorthAt(session, moment, static_cast<int>(m));
      // The negated test also skips a NaN worth, not only a zero one.
      if (!(worth > 0)) continue;
      for (std::size_t o = 0; o < organs.size() && o < field.organs.size(); ++o) {
        MomentRow& row = rows[first + o];
        const double area = organs[o].area;
        // An organ without area, or a spectrum that is not positive, adds nothing; this keeps the
        // division below from dividing by zero.
        if (!(area > 0) || !(spectrum > 0)) continue;
        // W per m² of the organ: the answer per unit area over the beam's intensity.
        const double scale = worth / (area * spectrum);
        const double watts = field.organs[o].light * scale;
        (session.light == SessionLight::SUN ? row.beam_per_m2 : row.diffuse_per_m2) += watts;
        // A variance scales with the square of the scale, and the fields' variances add; the test
        // traces 0.0009·400² + 0.0004·100².
        variance[o] += field.organs[o].variance * scale * scale;
      }
    }
    for (std::size_t o = 0; o < organs.size(); ++o) {
      MomentRow& row = rows[first + o];
      const double total_watts = row.beam_per_m2 + row.diffuse_per_m2;
      // Noise is the standard deviation as a percentage of the total in W/m², taken before the
      // unit conversion; with no light it stays -1, which means unknown.
      if (total_watts > 0) row.noise_percent = 100 * std::sqrt(variance[o]) / total_watts;
      // Beam and diffuse are converted separately and then summed, so the total matches its two
      // parts in the report's unit.
      row.beam_per_m2 = SolarWattsToUnit(row.beam_per_m2, options.unit, options.par);
      row.diffuse_per_m2 = SolarWattsToUnit(row.diffuse_per_m2, options.unit, options.par);
      row.total_per_m2 = row.beam_per_m2 + row.diffuse_per_m2;
      // The organ's area in m², for example 2 units at 0.5 m per unit is 0.5 m², turns each rate
      // per m² into the organ's rate.
      const double area_m2 = organs[o].area * square_metres;
      row.beam = row.beam_per_m2 * area_m2;
      row.diffuse = row.diffuse_per_m2 * area_m2;
      row.total = row.total_per_m2 * area_m2;
    }
  }
  return rows;
}

bool WriteMomentsCsv(const std::string& path, const SiteMoments& moments,
                     const std::vector<Organ>& organs, const std::vector<MomentRow>& rows,
                     const SiteOptions& options, std::string& error) {
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    error = "cannot write the moments file " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  // As the organ table names its columns: the unit of a rate, per m² of the organ or not.
  const std::string unit = RateUnitName(options.unit);
  // %% prints a single percent sign in the header.
  std::fprintf(out,
               "time,sun elevation,sun azimuth,weight (s),organ,area (m\xC2\xB2),"
               "beam (%s),diffuse (%s),absorbed (%s),"
               "beam per m\xC2\xB2 (%s),diffuse per m\xC2\xB2 (%s),absorbed per m\xC2\xB2 (%s),"
               "noise %%,sunlit share\n",
               unit.c_str(), unit.c_str(), unit.c_str(), unit.c_str(), unit.c_str(), unit.c_str());
  const double square_metres = options.metres_per_unit * options.metres_per_unit;
  for (const MomentRow& row : rows) {
    const SiteMoment& moment = moments.moments[row.moment];
    const Organ& organ = organs[row.organ];
    // Organ names pass through CsvCell. A negative noise or sunlit value, or a NaN one (NaN >= 0
    // is false), leaves its cell empty.
    std::fprintf(out, "%s,%.4f,%.4f,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\n",
                 IsoTimestamp(moment.instant, options.zone).c_str(), moment.sun.elevation,
                 moment.sun.azimuth, Number(moment.weight).c_str(), CsvCell(organ.name).c_str(),
                 Number(organ.area * square_metres).c_str(), Number(row.beam).c_str(),
                 Number(row.diffuse).c_str(), Number(row.total).c_str(),
                 Number(row.beam_per_m2).c_str(), Number(row.diffuse_per_m2).c_str(),
                 Number(row.total_per_m2).c_str(),
                 row.noise_percent >= 0 ? Number(row.noise_percent).c_str() : "",
                 row.sunlit >= 0 ? Number(row.sunlit).c_str() : "");
  }
  // A write that was buffered can fail only here, so a failed close is reported as a failed write.
  if (std::fclose(out) != 0) {
    error = "cannot write the moments file " + path;
    return false;
  }
  return true;
}

}  // namespace lumvera
