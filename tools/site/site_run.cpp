// The fields of a run at a place, one after another.
#include "tools/site/site_run.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "light/random.h"
#include "model/settings.h"
#include "tools/field_driver/interruption.h"
#include "tools/field_driver/progress_display.h"
#include "tools/field_driver/run_directory.h"
#include "tools/reports/noise_estimate.h"
#include "tools/support/run_say.h"

namespace lumvera {

namespace {

// UTF-8 bytes of the degree sign, written after each angle of a moment line.
constexpr const char* DEGREE = "\xC2\xB0";

// What every field needs to weigh the noise of its answers.
struct NoiseInputs {
  // Overwritten from the field settings in RunSiteFields before any use.
  int samples = 1;
  int runs = 1;
  double density = 0;
  // Indexed by organ in the order of base.organs, which must match the order of each field's
  // answers.
  std::vector<std::vector<double>> absorptance;  // per organ
};

// Unanswered organs keep a default-constructed LightVariance; answers and noise.absorptance must
// hold the same organs in the same order.
std::vector<LightVariance> Variances(const std::vector<OrganAnswer>& answers,
                                     const NoiseInputs& noise) {
  std::vector<LightVariance> variances(answers.size());
  for (std::size_t o = 0; o < answers.size(); ++o) {
    if (answers[o].answered)
      variances[o] = AnswerVariance(answers[o].slots, noise.samples, noise.runs, noise.density,
                                    noise.absorptance[o]);
  }
  return variances;
}

// The field's own lines: a seed of its own, so that the fields' errors are independent and
// a day's error falls as its moments add up, and the light it shoots.
bool PrepareField(const FieldRun& run, const PlannedSession& session, std::size_t index,
                  std::uint32_t seed, FieldJob& job, std::string& error) {
  // The seed is printed as a signed 32-bit value, so seeds at or above 2^31 come out negative,
  // e.g. 4294967295 as -1.
  job.appended += "seed: " + std::to_string(static_cast<std::int32_t>(seed)) + "\n";
  // A sun field needs only its direction line; a sky field writes its sky text to a file named
  // after its session index, e.g. index 3 writes "sky-3.txt", so no two fields share a file.
  if (session.light == SessionLight::SUN) {
    job.appended += LightSourceLine(session.towards_sun);
    job.label = "sun: ";
    return true;
  }
  const std::string name = "sky-" + std::to_string(index) + ".txt";
  // On a failed write the error from WriteTextFile is passed up, and the job holds only its seed
  // line.
  if (!WriteTextFile(run.directory + "/" + name, session.sky_file.text, error)) return false;
  job.appended += "sky file: " + name + "\n";
  job.label = "sky: ";
  return true;
}

// Seconds between plain progress lines: --progress, else those of a step's.
double ProgressInterval(const FieldJob& base) {
  // A negative progress_seconds means unset and falls back to the default line interval, while 0
  // is kept as given.
  return base.settings.progress_seconds >= 0 ? base.settings.progress_seconds
                                             : ProgressSettings{}.line_interval_seconds;
}

std::string EverySkyLine(const SiteOptions& options) {
  return "the " + SkyModelName(options.sky) +
         " sky is the same at every moment: one field lights it for all of them";
}

}  // namespace

// run is captured by reference and must outlive the returned lighter; base is copied once, and
// again on each call, so one field's appended lines never reach the next.
SessionLighter FieldSessions(const FieldRun& run, const FieldJob& base) {
  return [&run, base](const PlannedSession& session, std::size_t index, std::uint32_t seed,
                      std::vector<OrganAnswer>& answers, std::string& error) {
    FieldJob job = base;
    // Short-circuit: the field runs only once its lines and any sky file are ready.
    return PrepareField(run, session, index, seed, job, error) &&
           RunField(run, job, answers, error);
  };
}

std::string LightSourceLine(const std::array<double, 3>& towards_sun) {
  // %.9g keeps up to nine significant digits, e.g. -0.829156198 is printed whole while 0.25 stays
  // 0.25.
  char line[128];
  std::snprintf(line, sizeof line, "light source: %.9g %.9g %.9g 1\n", towards_sun[0],
                towards_sun[1], towards_sun[2]);
  return line;
}

std::string MomentLine(const SiteMoment& moment, const TimeZone& zone) {
  char sun[96];
  // Elevation 0 counts as above the horizon; below it the negated elevation is printed, so -0.5
  // reads "sun 0.50° below the horizon".
  if (moment.sun.elevation >= 0) {
    std::snprintf(sun, sizeof sun, "sun %.2f%s high at azimuth %.2f%s", moment.sun.elevation,
                  DEGREE, moment.sun.azimuth, DEGREE);
  } else {
    std::snprintf(sun, sizeof sun, "sun %.2f%s below the horizon", -moment.sun.elevation, DEGREE);
  }
  const IrradianceSplit& light = moment.light;
  char text[128];
  // The light is described from its own values, not the sun's: a sun below the horizon can still
  // show "global 3.0 W/m², all diffuse", and the negated tests treat NaN as no light.
  if (!(light.global > 0)) {
    std::snprintf(text, sizeof text, "no light");
  } else if (!(light.direct_horizontal > 0)) {
    std::snprintf(text, sizeof text, "global %.1f W/m\xC2\xB2, all diffuse", light.global);
  } else {
    std::snprintf(text, sizeof text, "global %.1f W/m\xC2\xB2 = direct %.1f + diffuse %.1f",
                  light.global, light.direct_horizontal, light.diffuse_horizontal);
  }
  return FormatTimestamp(moment.instant, zone) + ": " + sun + "; " + text;
}

std::string FieldCountLine(const SiteMoments& moments, const SitePlan& plan) {
  std::size_t dark = 0;
  // Counts moments without positive global light; the bool adds as 0 or 1.
  for (const SiteMoment& moment : moments.moments) dark += !(moment.light.global > 0);
  int suns = 0, skies = 0;
  for (const PlannedSession& session : plan.sessions)
    ++(session.light == SessionLight::SUN ? suns : skies);
  const std::size_t count = moments.moments.size();
  char text[160];
  std::snprintf(text, sizeof text,
                "%zu moment%s (%zu without light), %d field%s for the sun and %d for the sky",
                count, count == 1 ? "" : "s", dark, suns, suns == 1 ? "" : "s", skies);
  return text;
}

bool RunSiteFields(const SessionLighter& light, const FieldJob& base, const SiteMoments& moments,
                   const SitePlan& plan, const SiteOptions& options, SiteAnswerSum& sum,
                   std::string& error, std::vector<FieldLight>* fields) {
  const bool quiet = base.settings.quiet;
  NoiseInputs noise;
  const FieldSettings& settings = base.spec->settings;
  noise.samples = settings.spectrum_samples;
  noise.runs = settings.number_of_runs;
  noise.density = settings.ray_density;
  // Absorptance is worked out once per organ for the whole run, not per field.
  for (const Organ& organ : *base.organs)
    noise.absorptance.push_back(OrganAbsorptance(organ, *base.scene, settings));
  // The user's seed, or 0: each field takes the next one.
  const std::uint32_t first_seed =
      base.spec->seeded ? static_cast<std::uint32_t>(base.spec->seed) : 0;
  // next is shared by every call of run_fields_of, so sessions must be ordered by moment with the
  // EVERY_MOMENT ones first; a session whose moment is never reached in that order is not run.
  std::size_t next = 0;
  auto run_fields_of = [&](int moment) {
    for (; next < plan.sessions.size() && plan.sessions[next].moment == moment; ++next) {
      const PlannedSession& session = plan.sessions[next];
      std::vector<OrganAnswer> answers;
      // Seeds are first_seed plus the session index, wrapping modulo 2^32, e.g. seed 7 gives the
      // fields 7, 8, 9.
      if (!light(session, next, first_seed + static_cast<std::uint32_t>(next), answers, error))
        return false;
      // A signal is checked after each field; this return leaves error untouched.
      if (InterruptingSignal() != 0) return false;
      const std::vector<LightVariance> variances = Variances(answers, noise);
      // Each field counts by its worth over the plan's global total, e.g. a session worth 120 in a
      // plan of 600 adds with weight 0.2.
      AddFieldAnswers(sum, answers, variances, session.worth / plan.totals.global);
      if (fields != nullptr) fields->push_back({next, variances});
    }
    return true;
  };
  // The every-moment note is said only when such sessions exist, and they run before the first
  // moment.
  if (!quiet && !plan.sessions.empty() && plan.sessions[0].moment == EVERY_MOMENT)
    SayRun(EverySkyLine(options));
  if (!run_fields_of(EVERY_MOMENT)) return false;
  // A day or a weather file takes a while: on a terminal every moment says how far the run
  // is, elsewhere one line every few seconds.
  const auto start = std::chrono::steady_clock::now();
  const bool terminal = isatty(STDERR_FILENO) != 0;
  const double interval = ProgressInterval(base);
  double last_line = 0;
  bool said = false;
  for (std::size_t m = 0; m < moments.moments.size(); ++m) {
    if (!quiet) {
      SayRun(MomentLine(moments.moments[m], options.zone));
      const double elapsed =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      // More than one moment is needed; on a terminal the line comes every moment, elsewhere at
      // the first moment and then once interval seconds have passed since the last, e.g. with 5 s
      // at 0 and then at the first moment past 5.
      if (moments.moments.size() > 1 && (terminal || !said || elapsed - last_line >= interval)) {
        SayRun(
            MomentProgressText(m + 1, moments.moments.size(), next, plan.sessions.size(), elapsed));
        said = true;
        last_line = elapsed;
      }
    }
    if (!run_fields_of(static_cast<int>(m))) return false;
  }
  // The count line is said only when every field has succeeded.
  if (!quiet) SayRun(FieldCountLine(moments, plan));
  return true;
}

}  // namespace lumvera
