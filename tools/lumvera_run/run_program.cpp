// lumvera-run from command line to table: every failure a message and a status.
#include "tools/lumvera_run/run_program.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "comm/communication.h"
#include "light/sky.h"
#include "model/settings.h"
#include "tools/field_driver/field_key.h"
#include "tools/field_driver/field_run.h"
#include "tools/field_driver/field_session.h"
#include "tools/field_driver/interruption.h"
#include "tools/field_driver/mpi_launcher.h"
#include "tools/lumvera_run/library_run.h"
#include "tools/lumvera_run/options.h"
#include "tools/lumvera_run/output_paths.h"
#include "tools/lumvera_run/run_specification.h"
#include "tools/reports/canopy_summary.h"
#include "tools/reports/noise_estimate.h"
#include "tools/reports/organ_table.h"
#include "tools/reports/picture_colouring.h"
#include "tools/reports/profile_files.h"
#include "tools/reports/relative_light.h"
#include "tools/reports/svg_picture.h"
#include "tools/reports/view_3d_library.h"
#include "tools/reports/view_3d_page.h"
#include "tools/scene_input/canopy_domain.h"
#include "tools/scene_input/ground_plane.h"
#include "tools/scene_input/input_files_check.h"
#include "tools/scene_input/obj_organs.h"
#include "tools/scene_input/obj_reader.h"
#include "tools/scene_input/obstacle_faces.h"
#include "tools/site/site_answers.h"
#include "tools/site/site_conflicts.h"
#include "tools/site/site_moments.h"
#include "tools/site/site_plan.h"
#include "tools/site/site_results.h"
#include "tools/site/site_run.h"
#include "tools/sky/scene_frame.h"
#include "tools/support/run_say.h"

namespace lumvera {

namespace {

void Say(const std::string& text) { SayRun(text); }

int Fail(const std::string& text) {
  Say(text);
  return 1;
}

// Says every note and forgets them; passes ok on.
bool SayAll(std::vector<std::string>& notes, bool ok) {
  for (const std::string& note : notes) Say(note);
  notes.clear();
  return ok;
}

// The field program: the one named, else Lumvera (Lumvera-mpi with --mpi) in the
// directory of this program.
std::string FieldProgramPath(const RunOptions& options) {
  if (!options.lumvera_path.empty()) return options.lumvera_path;
  std::error_code failed;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed) return "Lumvera";
  const char* name = options.mpi_launcher.empty() ? "Lumvera" : "Lumvera-mpi";
  return (self.parent_path() / name).string();
}

// Notes about materials the field will not see as the OBJ names them; each said once.
void ReportMaterials(const FieldSettings& settings, const ObjScene& scene,
                     const std::vector<Organ>& organs) {
  if (scene.material_names.empty()) return;
  if (settings.material_parameter < 0) {
    Say("the scene names materials (usemtl) but the specification file has no "
        "\"material parameter\" directive; every face gets the leaf material");
    return;
  }
  if (settings.material_parameter >= MAX_MODULE_PARAMETERS) {
    Say("the \"material parameter\" is beyond the 20 parameters of a module; "
        "every face gets the leaf material");
    return;
  }
  for (const std::string& name : scene.material_names) {
    if (!ReadMaterialNumbers(name).valid)
      Say("material '" + name +
          "' is not a material number (N or N/M); its faces get the leaf material");
  }
  for (const Organ& organ : organs) {
    if (organ.mixed_materials)
      Say("organ '" + organ.name + "' uses several materials; all its faces get '" +
          scene.material_names[static_cast<std::size_t>(organ.material)] +
          "', the one most of them use");
  }
}

// Names given to several objects or groups, whose faces form one organ each.
void ReportRepeatedOrgans(const std::string& path, const ObjScene& scene) {
  const std::vector<std::string>& names = scene.repeated_organ_names;
  if (names.empty()) return;
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < 10; ++i) list += (i ? ", " : "") + names[i];
  if (names.size() > 10) list += " and " + std::to_string(names.size() - 10) + " more";
  Say(path + " gives " + (names.size() == 1 ? "the name " : "the names ") + list +
      " to several objects or groups; the faces of each name form one organ");
}

// The sky table that the specification file names, read as Lumvera will read it.
struct ReadSky {
  SkyTable table = {};
  ReadSky() = default;
  ReadSky(const ReadSky&) = delete;
  ReadSky& operator=(const ReadSky&) = delete;
  ~ReadSky() { FreeSkyTable(table); }
};

struct RunInput {
  RunOptions options;
  LightSpecification spec;
  ReadSky sky;
  std::string lumvera;
  ObjScene scene;
  std::vector<Organ> organs;
  std::string specification_lines;  // added to Lumvera's copy of the specification file
  std::string obstacle_file;        // as the specification file names it, "" for none
  LightModel light;
  int ground_organ = -1;  // the organ --ground laid, the last one; -1 for none
};

// Whether the light runs in a field program rather than in-process. A light model that
// keeps each step's organs ("remove objects: off") lights several steps in the field,
// whose later steps see the earlier copies.
bool ThroughField(const RunInput& input) {
  return input.options.field || (input.options.steps > 1 && !input.spec.settings.remove_objects);
}

// What every field of the run (or its steps in-process) lights, and how.
FieldJob JobOf(const RunInput& input) {
  const RunOptions& options = input.options;
  const FieldJobSettings settings{options.specification_path, options.steps,
                                  options.timeout_seconds, options.progress_seconds, options.quiet};
  return {settings, &input.spec, &input.scene, &input.organs, input.specification_lines, ""};
}

// Lays the ground of --ground under the canopy: its organ last, its material a line of
// its own. In-process only: through the wire an organ's material reaches the field only
// by the light model's "material parameter", which the user's file may lack.
bool LayGround(RunInput& input, std::string& error) {
  if (ThroughField(input)) {
    error =
        "--ground lays its ground in-process; this run goes through the field program "
        "(--field, --lumvera, --mpi, --keep, or several steps that keep their organs)";
    return false;
  }
  const int count = input.spec.settings.material_count;
  if (count >= MAX_MATERIALS) {
    error = "--ground needs a material of its own, and the specification file fills all " +
            std::to_string(MAX_MATERIALS) + " of the table";
    return false;
  }
  if (!AddGroundOrgan(DomainFromSpecification(input.spec), GroundMaterialNumber(count), input.scene,
                      input.organs, error))
    return false;
  input.specification_lines +=
      GroundMaterialLines(input.options.ground, input.spec.settings.spectrum_samples);
  input.ground_organ = static_cast<int>(input.organs.size()) - 1;
  return true;
}

// Lights the canopy in-process, step by step; balance gets the last step's.
bool RunInProcess(const RunInput& input, std::vector<OrganAnswer>& answers, StepBalance& balance,
                  std::string& error) {
  const FieldJob job = JobOf(input);
  LibraryRun run;
  if (!OpenLibraryRun(job, input.ground_organ, run, error) ||
      !RunLibrary(run, job, {}, answers, error))
    return false;
  balance = run.last;
  return true;
}

// Runs the steps in-process, or starts the field in a private working directory and runs
// them there.
bool RunSteps(const RunInput& input, std::vector<OrganAnswer>& answers, StepBalance& balance,
              std::string& error) {
  if (!ThroughField(input)) return RunInProcess(input, answers, balance, error);
  FieldRun run;
  if (!OpenFieldRun(input.lumvera, input.options.mpi_launcher, !input.options.quiet, run, error))
    return false;
  const FieldJob job = JobOf(input);
  const bool ok = RunField(run, job, answers, error);
  CloseFieldRun(run, input.options.keep);
  return ok;
}

// Each answered organ's light relative to an unshaded leaf and its noise; the
// warning about organs with too few rays, "" when there is none.
std::string AddRelativeAndNoise(const RunInput& input, const std::vector<OrganAnswer>& answers,
                                OrganTable& table) {
  const FieldSettings& settings = input.spec.settings;
  const LightModel& light = input.light;
  std::vector<NoisyOrgan> noisy;
  for (std::size_t o = 0; o < table.rows.size(); ++o) {
    OrganRow& row = table.rows[o];
    if (!row.answered) continue;
    if (light.answers_per_area)
      row.absorbed_per_area = AbsorbedPerArea(answers[o].slots, settings.spectrum_samples,
                                              settings.number_of_runs, 1.0);
    if (light.unshaded_leaf > 0) row.relative = row.absorbed_per_area / light.unshaded_leaf;
    // Rays from objects bring back the sky they see, which no ray count describes.
    if (light.kind == LightKind::FROM_OBJECTS) continue;
    const NoiseEstimate noise = EstimateNoise(
        answers[o].slots, settings.spectrum_samples, settings.number_of_runs, settings.ray_density,
        OrganAbsorptance(input.organs[o], input.scene, settings));
    if (noise.known) row.noise_percent = 100 * noise.relative;
    noisy.push_back({row.name, noise, row.area});
  }
  return FewRaysWarning(noisy, settings.ray_density, light.unshaded_leaf);
}

std::string RunDate() {
  char text[32];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

// The canopy's colouring as both pictures show it: the one place that decides what
// the colours mean.
bool MakePicture(const RunInput& input, const std::vector<Organ>& organs, const OrganTable& table,
                 Picture& picture, std::string& error) {
  picture.scene = &input.scene;
  picture.organs = &organs;
  // Read once more for the picture: the check before the run keeps only their boxes.
  if (!input.obstacle_file.empty() &&
      !ReadObstacleFaces(input.obstacle_file, picture.obstacles, error))
    return false;
  bool unanswered = false;
  for (const OrganRow& row : table.rows) {
    picture.answered.push_back(row.answered);
    unanswered = unanswered || !row.answered;
  }
  ColourPicture(input.options.colour, table, input.light, picture);
  picture.metres_per_unit = input.options.site.metres_per_unit;
  picture.title = input.options.scene_path + " under " + input.light.description + ", " + RunDate();
  if (!picture.obstacles.empty()) picture.caption += "; obstacles in grey";
  if (unanswered) picture.caption += "; dark grey: no answer";
  return true;
}

bool DrawPictures(const RunInput& input, const SiteMoments& moments, const OrganTable& all,
                  std::string& error) {
  // The ground --ground laid is no part of the canopy the pictures show.
  OrganTable table = all;
  std::vector<Organ> organs = input.organs;
  if (input.ground_organ >= 0) {
    table.rows.erase(table.rows.begin() + input.ground_organ);
    organs.erase(organs.begin() + input.ground_organ);
  }
  Picture picture;
  if (!MakePicture(input, organs, table, picture, error)) return false;
  for (const SiteMoment& moment : moments.moments)
    picture.sun_path.push_back({moment.sun.elevation, moment.sun.azimuth});
  PictureView view;
  view.azimuth_degrees = input.options.view_azimuth;
  view.elevation_degrees = input.options.view_elevation;
  const std::array<double, 3> north = NorthVector(input.options.site.north);
  std::copy(north.begin(), north.end(), view.north);
  const PictureScale scale{input.options.scale_fixed, input.options.scale_low,
                           input.options.scale_high};
  bool ok = true;
  if (!input.options.svg_path.empty())
    ok = WriteSvgPicture(input.options.svg_path, picture, view, scale, error);
  std::string page_error;
  if (!input.options.view_3d_path.empty() &&
      !WriteView3dPage(input.options.view_3d_path, picture, scale, view.north, table, page_error)) {
    error = ok ? page_error : error + "; " + page_error;
    ok = false;
  }
  return ok;
}

// What a run found, ready to be written.
struct RunResults {
  OrganTable table;
  std::vector<std::string> summary;
  std::string few_rays;            // the warning about organs with too few rays, "" for none
  std::vector<MomentRow> moments;  // at a place: the light of every moment and organ
};

// The canopy's ground and what is not the canopy, as the summary counts them.
CanopyGround GroundOf(const RunInput& input) {
  CanopyGround ground;
  ground.ground_organ = input.ground_organ;
  if (input.spec.settings.periodic_canopy) {
    ground.domain_x = input.spec.domain_size[0];
    ground.domain_z = input.spec.domain_size[2];
  }
  return ground;
}

RunResults PlainResults(const RunInput& input, const std::vector<OrganAnswer>& answers,
                        const StepBalance& balance) {
  RunResults results;
  results.table = MakeOrganTable(input.organs, answers, input.spec.settings.spectrum_samples,
                                 input.spec.settings.number_of_runs);
  results.few_rays = AddRelativeAndNoise(input, answers, results.table);
  results.summary =
      SummaryLines(SummariseCanopy(results.table, input.scene, GroundOf(input)), input.light);
  const std::string shares = SharesLine(balance.shares);
  if (!shares.empty()) results.summary.push_back(shares);
  return results;
}

// Each moment's sunlit share of every organ, from the field of its sun.
void AddSunlitShares(const SitePlan& plan, const std::vector<StepBalance>& balances,
                     std::vector<MomentRow>& rows) {
  std::vector<const std::vector<double>*> of_moment;
  for (std::size_t i = 0; i < plan.sessions.size() && i < balances.size(); ++i) {
    const PlannedSession& session = plan.sessions[i];
    if (session.light != SessionLight::SUN || session.moment < 0) continue;
    const std::size_t m = static_cast<std::size_t>(session.moment);
    if (of_moment.size() <= m) of_moment.resize(m + 1, nullptr);
    of_moment[m] = &balances[i].sunlit;
  }
  for (MomentRow& row : rows) {
    if (row.moment >= of_moment.size() || of_moment[row.moment] == nullptr) continue;
    const std::vector<double>& sunlit = *of_moment[row.moment];
    if (row.organ < sunlit.size()) row.sunlit = sunlit[row.organ];
  }
}

// The shares of the place's light, each field's at its worth.
LightShares SiteShares(const SitePlan& plan, const std::vector<StepBalance>& balances) {
  LightShares sum;
  for (std::size_t i = 0; i < plan.sessions.size() && i < balances.size(); ++i)
    AddShares(sum, balances[i].shares, plan.sessions[i].worth / plan.totals.global);
  return sum;
}

// The moments of a run at a place and the fields that light them.
struct SiteInput {
  SiteMoments moments;
  SitePlan plan;
};

// Runs the fields of the place's sun and sky and adds up their answers into the results;
// input.light becomes the place's light. A night starts no field.
bool RunAtSite(RunInput& input, const SiteInput& site, RunResults& results, std::string& error) {
  const SiteOptions& options = input.options.site;
  const FieldSettings& settings = input.spec.settings;
  const int samples = settings.spectrum_samples;
  const int runs = settings.number_of_runs;
  SiteAnswerSum sum =
      StartAnswerSum(input.organs.size(), {samples, runs, AnswerParameterCount(settings)});
  const FieldJob job = JobOf(input);
  std::vector<FieldLight> fields;
  std::vector<StepBalance> balances;
  bool ok = true;
  if (ThroughField(input)) {
    FieldRun run;
    if (!site.plan.sessions.empty() &&
        !OpenFieldRun(input.lumvera, input.options.mpi_launcher, !input.options.quiet, run, error))
      return false;
    ok = RunSiteFields(FieldSessions(run, job), job, site.moments, site.plan, options, sum, error,
                       &fields);
    CloseFieldRun(run, input.options.keep);
  } else {
    // One scene and one trace structure for every moment: only the light changes.
    LibraryRun run;
    ok = (site.plan.sessions.empty() || OpenLibraryRun(job, input.ground_organ, run, error)) &&
         RunSiteFields(LibrarySessions(run, job), job, site.moments, site.plan, options, sum, error,
                       &fields);
    balances = std::move(run.sessions);
  }
  if (!ok) return false;
  results.moments =
      MomentRows(site.moments, site.plan, fields, input.organs, input.light.spectrum, options);
  AddSunlitShares(site.plan, balances, results.moments);
  const SiteLight light = MakeSiteLight(options, site.moments, site.plan);
  input.light = SiteLightModel(options, site.moments, light, input.light.spectrum);
  results.table = MakeOrganTable(input.organs, SummedAnswers(sum), samples, runs);
  results.few_rays = FinishSiteTable(results.table, sum, light, input.light, input.organs, options,
                                     settings.ray_density);
  results.summary = SiteSummaryLines(SummariseCanopy(results.table, input.scene, GroundOf(input)),
                                     results.table, light, options, site.moments);
  const std::string shares = SharesLine(SiteShares(site.plan, balances));
  if (!shares.empty()) results.summary.push_back(shares);
  return true;
}

int WriteResults(const RunInput& input, const SiteInput& site, const RunResults& results) {
  const OrganTable& table = results.table;
  PrintOrganTable(stdout, table);
  std::printf("\n");
  for (const std::string& line : results.summary) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  // A reader that went away (a broken pipe) ends the run as Ctrl-C does.
  if (InterruptingSignal() != 0) return 128 + InterruptingSignal();
  std::string error;
  int status = 0;
  for (const OrganRow& row : table.rows) {
    if (!row.answered)
      Say("organ '" + row.name + "' got no answer (are its faces all degenerate?)");
  }
  if (!results.few_rays.empty()) Say(results.few_rays);
  if (!input.options.csv_path.empty() && !WriteOrganCsv(input.options.csv_path, table, error))
    status = Fail(error);
  if ((!input.options.svg_path.empty() || !input.options.view_3d_path.empty()) &&
      !DrawPictures(input, site.moments, table, error))
    status = Fail(error);
  const bool periodic = input.spec.settings.periodic_canopy;
  const ProfileRun profile{
      &input.scene,
      &input.organs,
      &table,
      &input.light,
      &input.spec.settings,
      periodic ? static_cast<double>(input.spec.domain_size[0]) * input.spec.domain_size[2] : 0,
      input.options.site.metres_per_unit,
      input.options.layers,
      input.options.scene_path + " under " + input.light.description,
      input.ground_organ};
  if (!WriteProfileFiles(profile, input.options.profile_path, input.options.profile_csv_path,
                         error))
    status = Fail(error);
  if (!input.options.site.moments_path.empty() &&
      !WriteMomentsCsv(input.options.site.moments_path, site.moments, input.organs, results.moments,
                       input.options.site, error))
    status = Fail(error);
  return status;
}

// Each stage of the run before the light gives the exit status when the run ends there,
// nothing when it goes on.
using Stop = std::optional<int>;

Stop ReadCommandLine(int argc, char** argv, RunOptions& options) {
  std::string error;
  if (!ParseRunOptions(argc, argv, options, error)) {
    Say(error);
    std::fprintf(stderr, "Try '%s --help'.\n", RUN_PROGRAM_NAME);
    return 2;
  }
  if (options.help) {
    std::fputs(RunUsage(RUN_PROGRAM_NAME).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(RunVersion(RUN_PROGRAM_NAME).c_str(), stdout);
    return 0;
  }
  return std::nullopt;
}

std::string CannotRunField(const std::string& lumvera) {
  return "cannot run the field program " + lumvera + " (" + std::strerror(errno) +
         "); name it with --lumvera PATH";
}

// The MPI launcher and the field program, when the options ask for them; input.lumvera
// gets the field program's path.
Stop FindPrograms(RunInput& input) {
  if (!input.options.mpi_launcher.empty() && !LauncherFound(input.options.mpi_launcher))
    return Fail("cannot start the MPI launcher '" + FirstWord(input.options.mpi_launcher) +
                "': no such program");
  std::error_code failed;
  input.lumvera = std::filesystem::absolute(FieldProgramPath(input.options), failed)
                      .lexically_normal()
                      .string();
  if (input.options.field && access(input.lumvera.c_str(), X_OK) != 0)
    return Fail(CannotRunField(input.lumvera));
  return std::nullopt;
}

// The files named on the command line: the input files in their places, every output
// one that can be written.
Stop CheckFileNames(const RunOptions& options) {
  const std::string swapped = SwappedFilesProblem(options.specification_path, options.scene_path);
  if (!swapped.empty()) {
    Say(swapped);
    return 2;
  }
  for (const auto& [option, path] :
       {std::pair{"--csv", options.csv_path}, std::pair{"--svg", options.svg_path},
        std::pair{"--moments", options.site.moments_path},
        std::pair{"--view-3d", options.view_3d_path}, std::pair{"--profile", options.profile_path},
        std::pair{"--profile-csv", options.profile_csv_path}}) {
    const std::string problem = path.empty() ? "" : OutputPathProblem(option, path);
    if (!problem.empty()) return Fail(problem);
  }
  if (!options.view_3d_path.empty() && !View3dUnavailable().empty())
    return Fail(View3dUnavailable());
  return std::nullopt;
}

Stop ReadSpecification(RunInput& input) {
  std::vector<std::string> notes;
  if (!SayAll(notes, ReadRunSpecification(input.options.specification_path, input.spec,
                                          input.sky.table, notes)))
    return 1;
  return std::nullopt;
}

// At a place: its moments and the fields that light them.
Stop PlanSite(const RunInput& input, SiteInput& site) {
  std::vector<std::string> notes =
      SiteConflicts(input.options.specification_path, input.spec.check);
  if (!SayAll(notes, notes.empty())) return 1;
  std::string error;
  if (!MakeSiteMoments(input.options.site, site.moments, error)) return Fail(error);
  SayAll(site.moments.notes, true);
  site.plan = PlanSessions(site.moments, input.options.site);
  return std::nullopt;
}

// The light model as the reports describe it, and the obstacles the pictures draw.
void DescribeLight(RunInput& input) {
  const SpecificationCheck& check = input.spec.check;
  // The sky file has been read by now: the run stops when it cannot be.
  const bool sky_usable =
      !check.sky_file.empty() && SkySamplingProblem(input.sky.table, nullptr) == nullptr;
  input.light =
      DescribeLightModel(input.spec.settings, input.sky.table, sky_usable, check.sky_file);
  input.obstacle_file = check.obstacles;
}

// The OBJ scene, y up, its organs and the domain around them.
Stop ReadScene(RunInput& input) {
  std::string error;
  if (!ReadObjFile(input.options.scene_path, input.scene, error)) return Fail(error);
  if (input.options.up == UpAxis::Z) TurnToYUp(input.scene);
  ReportRepeatedOrgans(input.options.scene_path, input.scene);
  input.organs = CollectOrgans(input.scene);
  if (input.organs.empty())
    return Fail(input.options.scene_path + " has no faces; there is nothing to light");
  std::vector<std::string> notes;
  const bool fits =
      FitDomainToScene(input.options.scene_path, input.spec, input.scene, input.organs,
                       !ThroughField(input), input.specification_lines, notes);
  // The domain chosen around the scene is news, not a warning: --quiet keeps it back.
  if (fits && input.options.quiet) notes.clear();
  if (!SayAll(notes, fits)) return 1;
  return std::nullopt;
}

// What the run adds to the light model: its threads, its materials' notes, the ground.
Stop CompleteLightModel(RunInput& input) {
  // The light runs on every core unless told otherwise: the answers for a seed are
  // the same for any number of threads.
  input.specification_lines +=
      ThreadsLine(input.options.threads, input.options.threads_given, input.spec.check);
  ReportMaterials(input.spec.settings, input.scene, input.organs);
  // The library refuses these itself; the field would light them as the leaf top.
  std::string error =
      UndefinedOrganMaterial(input.scene, input.organs, input.spec.settings.material_parameter,
                             input.spec.settings.material_count);
  if (!error.empty()) return Fail(error);
  if (input.options.ground.given && !LayGround(input, error)) return Fail(error);
  return std::nullopt;
}

Stop PrepareField(const RunInput& input) {
  if (!ThroughField(input)) return std::nullopt;
  // The field may be needed only now (several steps that keep their organs).
  if (access(input.lumvera.c_str(), X_OK) != 0) return Fail(CannotRunField(input.lumvera));
  std::string error;
  if (!ClaimFieldKey(error)) return Fail(error);
  return std::nullopt;
}

// Says why the run stopped early and gives the signal's exit status.
int Interrupted(const RunInput& input) {
  const std::string why = InterruptingSignal() == SIGPIPE ? "an output was closed" : "interrupted";
  Say(why + (!ThroughField(input) ? ""
             : input.options.keep
                 ? "; the field program is stopped"
                 : "; the field program is stopped and the working directory removed"));
  return 128 + InterruptingSignal();
}

// Lights the canopy, at a place or in plain steps, and writes what it found.
int LightAndWrite(RunInput& input, const SiteInput& site) {
  const bool at_site = input.options.site.given;
  std::string error;
  std::vector<OrganAnswer> answers;
  RunResults results;
  CatchInterruptions();
  StepBalance balance;
  const bool ran =
      at_site ? RunAtSite(input, site, results, error) : RunSteps(input, answers, balance, error);
  if (InterruptingSignal() != 0) return Interrupted(input);
  if (!ran) return Fail(error);
  if (!at_site) results = PlainResults(input, answers, balance);
  return WriteResults(input, site, results);
}

}  // namespace

int RunLumveraRun(int argc, char** argv) {
  RunInput input;
  SiteInput site;
  if (const Stop stop = ReadCommandLine(argc, argv, input.options)) return *stop;
  if (const Stop stop = FindPrograms(input)) return *stop;
  if (const Stop stop = CheckFileNames(input.options)) return *stop;
  if (const Stop stop = ReadSpecification(input)) return *stop;
  if (input.options.site.given) {
    if (const Stop stop = PlanSite(input, site)) return *stop;
  }
  DescribeLight(input);
  if (const Stop stop = ReadScene(input)) return *stop;
  if (const Stop stop = CompleteLightModel(input)) return *stop;
  if (const Stop stop = PrepareField(input)) return *stop;
  return LightAndWrite(input, site);
}

}  // namespace lumvera
