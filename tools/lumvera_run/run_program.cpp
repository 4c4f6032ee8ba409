// lumvera-run from command line to table: every failure a message and a status.
#include "tools/lumvera_run/run_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "comm/communication.h"
#include "model/settings.h"
#include "tools/lumvera_run/field_key.h"
#include "tools/lumvera_run/field_session.h"
#include "tools/lumvera_run/interruption.h"
#include "tools/lumvera_run/obj_reader.h"
#include "tools/lumvera_run/options.h"
#include "tools/lumvera_run/organ_table.h"
#include "tools/lumvera_run/run_directory.h"
#include "tools/lumvera_run/run_specification.h"
#include "tools/lumvera_run/scene_modules.h"
#include "tools/lumvera_run/specification_copy.h"
#include "tools/lumvera_run/svg_picture.h"

namespace {

void Say(const std::string& text) { std::fprintf(stderr, "%s: %s\n", RUN_PROGRAM_NAME, text.c_str()); }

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

// The field program: the one named, else Lumvera in the directory of this program.
std::string FieldProgramPath(const RunOptions& options) {
  if (!options.lumvera_path.empty()) return options.lumvera_path;
  std::error_code failed;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (failed) return "Lumvera";
  return (self.parent_path() / "Lumvera").string();
}

// Notes about materials the field will not see as the OBJ names them; each said once.
void ReportMaterials(const ObjScene& scene, const std::vector<Organ>& organs) {
  if (scene.material_names.empty()) return;
  if (field_settings.material_parameter < 0) {
    Say("the scene names materials (usemtl) but the specification file has no "
        "\"material parameter\" directive; every face gets the leaf material");
    return;
  }
  if (field_settings.material_parameter >= MAX_MODULE_PARAMETERS) {
    Say("the \"material parameter\" is beyond the 20 parameters of a module; "
        "every face gets the leaf material");
    return;
  }
  for (const std::string& name : scene.material_names) {
    if (!ReadMaterialNumbers(name).valid)
      Say("material '" + name + "' is not a material number (N or N/M); its faces get the leaf material");
  }
  for (const Organ& organ : organs) {
    if (organ.mixed_materials)
      Say("organ '" + organ.name + "' uses several materials; all its faces get '" +
          scene.material_names[static_cast<std::size_t>(organ.material)] + "', the one most of them use");
  }
}

struct RunInput {
  RunOptions options;
  std::string lumvera;
  ObjScene scene;
  std::vector<Organ> organs;
  std::string specification_lines;  // added to Lumvera's copy of the specification file
};

// Starts the field in a private working directory and runs the steps there.
bool RunInPrivateDirectory(const RunInput& input, std::vector<OrganAnswer>& answers, std::string& error) {
  std::error_code failed;
  const std::filesystem::path user_directory = std::filesystem::current_path(failed);
  if (failed) {
    error = "cannot tell the current directory (" + failed.message() + ")";
    return false;
  }
  std::string directory;
  if (!MakeRunDirectory(user_directory.string(), directory, error)) return false;
  const std::string specification_copy = directory + "/" + RUN_SPECIFICATION_FILE;
  bool ok = WriteTextFile(directory + "/" + RUN_ENVIRONMENT_FILE, RunEnvironmentText(input.lumvera), error) &&
            CopySpecificationFile(input.options.specification_path, specification_copy,
                                  USER_DIRECTORY_LINK, input.specification_lines, error);
  if (ok && chdir(directory.c_str()) != 0) {
    error = "cannot enter " + directory + " (" + std::strerror(errno) + ")";
    ok = false;
  }
  if (ok) {
    SessionSettings settings;
    settings.environment_path = RUN_ENVIRONMENT_FILE;
    settings.steps = input.options.steps;
    settings.timeout_seconds = input.options.timeout_seconds;
    settings.answer_parameters = AnswerParameterCount(field_settings);
    settings.material_parameter = field_settings.material_parameter;
    const std::size_t organ_count = input.organs.size();
    const bool quiet = input.options.quiet;
    auto report = [organ_count, quiet](int step, double seconds) {
      if (!quiet)
        std::fprintf(stderr, "%s: step %d: %zu organs, %.2f s\n", RUN_PROGRAM_NAME, step, organ_count, seconds);
    };
    ok = RunFieldSession(settings, input.scene, input.organs, report, answers, error);
    std::filesystem::current_path(user_directory, failed);
  }
  if (input.options.keep) {
    Say("working directory kept: " + directory);
  } else {
    RemoveRunDirectory(directory);
  }
  return ok;
}

int WriteResults(const RunInput& input, const std::vector<OrganAnswer>& answers) {
  const int samples = field_settings.spectrum_samples;
  const int runs = field_settings.number_of_runs;
  const OrganTable table = MakeOrganTable(input.organs, answers, samples, runs);
  PrintOrganTable(stdout, table);
  std::fflush(stdout);
  std::string error;
  int status = 0;
  for (const OrganRow& row : table.rows) {
    if (!row.answered) Say("organ '" + row.name + "' got no answer (are its faces all degenerate?)");
  }
  if (!input.options.csv_path.empty() && !WriteOrganCsv(input.options.csv_path, table, error))
    status = Fail(error);
  if (!input.options.svg_path.empty()) {
    std::vector<double> values;
    std::vector<bool> answered;
    for (const OrganRow& row : table.rows) {
      values.push_back(row.absorbed_per_area);
      answered.push_back(row.answered);
    }
    PictureView view{input.options.view_azimuth, input.options.view_elevation};
    const std::string title = std::string(RUN_PROGRAM_NAME) + ": " + input.options.scene_path;
    if (!WriteSvgPicture(input.options.svg_path, input.scene, input.organs, values, answered, view,
                         title, error))
      status = Fail(error);
  }
  return status;
}

}  // namespace

int RunLumveraRun(int argc, char** argv) {
  RunInput input;
  std::string error;
  if (!ParseRunOptions(argc, argv, input.options, error)) {
    Say(error);
    std::fprintf(stderr, "Try '%s --help'.\n", RUN_PROGRAM_NAME);
    return 2;
  }
  if (input.options.help) {
    std::printf(RUN_USAGE, RUN_PROGRAM_NAME);
    return 0;
  }
  std::error_code failed;
  input.lumvera =
      std::filesystem::absolute(FieldProgramPath(input.options), failed).lexically_normal().string();
  if (access(input.lumvera.c_str(), X_OK) != 0)
    return Fail("cannot run the field program " + input.lumvera + " (" + std::strerror(errno) +
                "); name it with --lumvera PATH");
  SpecificationCheck check;
  std::vector<std::string> notes;
  if (!SayAll(notes, ReadRunSpecification(input.options.specification_path, check, notes))) return 1;
  if (!ReadObjFile(input.options.scene_path, input.scene, error)) return Fail(error);
  input.organs = CollectOrgans(input.scene);
  if (input.organs.empty()) return Fail(input.options.scene_path + " has no faces; there is nothing to light");
  if (!SayAll(notes, FitDomainToScene(input.options.scene_path, check, input.scene, input.organs,
                                      input.specification_lines, notes)))
    return 1;
  ReportMaterials(input.scene, input.organs);

  if (!ClaimFieldKey(error)) return Fail(error);
  std::snprintf(process_name, sizeof process_name, "%s", RUN_PROGRAM_NAME);
  std::vector<OrganAnswer> answers;
  CatchInterruptions();
  const bool ran = RunInPrivateDirectory(input, answers, error);
  if (InterruptingSignal() != 0) {
    Say(input.options.keep ? "interrupted; the field program is stopped"
                           : "interrupted; the field program is stopped and the working directory removed");
    return 128 + InterruptingSignal();
  }
  if (!ran) return Fail(error);
  return WriteResults(input, answers);
}
