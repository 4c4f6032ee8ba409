// Fields started one after another in the private working directory of a run.
#include "tools/field_driver/field_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "model/settings.h"
#include "tools/field_driver/field_error_stream.h"
#include "tools/field_driver/run_directory.h"
#include "tools/field_driver/specification_copy.h"
#include "tools/support/run_say.h"

namespace lumvera {

// What the field's standard error stream passes on, and how progress shows.
FieldStreamSettings StreamSettings(const FieldJobSettings& job, const FieldSettings& field,
                                   const std::string& label) {
  FieldStreamSettings settings;
  // A quiet job hides the field's start and end notes and, below, its progress too; the field's
  // warnings and errors still pass the filter.
  settings.filter.quiet = job.quiet;
  // One of several fields: their start and end notes would only repeat.
  settings.filter.notes = label.empty();
  // Verbose lines were asked for, every one of them.
  settings.filter.cut_floods = field.verbose == 0;
  settings.show_progress = !job.quiet;
  // The bar redrawn in place is chosen only when standard error is a terminal; otherwise progress
  // shows as plain lines now and then.
  settings.progress.terminal = isatty(STDERR_FILENO) != 0;
  settings.progress.label = label;
  // A negative --progress keeps the ProgressSettings defaults. Any other value sets both the delay
  // and the plain-line interval, so 0 shows every report at once.
  if (job.progress_seconds >= 0) {
    settings.progress.delay_seconds = job.progress_seconds;
    settings.progress.line_interval_seconds = job.progress_seconds;
  }
  return settings;
}

bool OpenFieldRun(const std::string& lumvera, const std::string& launcher, bool progress,
                  FieldRun& run, std::string& error) {
  std::error_code failed;
  // The error_code overload reports failure in `failed` rather than by throwing.
  run.user_directory = std::filesystem::current_path(failed).string();
  if (failed) {
    error = "cannot tell the current directory (" + failed.message() + ")";
    return false;
  }
  // If the environment file cannot be written, the directory just made is removed and `directory`
  // is cleared, so a later CloseFieldRun does nothing.
  if (!MakeRunDirectory(run.user_directory, run.directory, error)) return false;
  if (WriteTextFile(run.directory + "/" + RUN_ENVIRONMENT_FILE,
                    RunEnvironmentText(lumvera, progress, launcher), error))
    return true;
  RemoveRunDirectory(run.directory);
  run.directory.clear();
  return false;
}

bool RunField(const FieldRun& run, const FieldJob& job, std::vector<OrganAnswer>& answers,
              std::string& error) {
  const FieldJobSettings& options = job.settings;
  if (!CopySpecificationFile(options.specification_path,
                             run.directory + "/" + RUN_SPECIFICATION_FILE, USER_DIRECTORY_LINK,
                             job.appended, error))
    return false;
  // RunFieldSession opens RUN_ENVIRONMENT_FILE by its relative name, so the current directory must
  // be the private one from here until the return below.
  if (chdir(run.directory.c_str()) != 0) {
    error = "cannot enter " + run.directory + " (" + std::strerror(errno) + ")";
    return false;
  }
  FieldErrorStream field_stream(StreamSettings(options, job.spec->settings, job.label));
  SessionSettings settings;
  settings.environment_path = RUN_ENVIRONMENT_FILE;
  settings.steps = options.steps;
  settings.timeout_seconds = options.timeout_seconds;
  settings.answer_parameters = AnswerParameterCount(job.spec->settings);
  settings.material_parameter = job.spec->settings.material_parameter;
  // The field's stream is given back as soon as the field has started, or has failed to start,
  // before any step runs.
  settings.field_started = [&field_stream] { field_stream.Restore(); };
  const std::size_t organ_count = job.organs->size();
  const bool quiet = options.quiet;
  const std::string label = job.label;
  // `label` and `field_stream` are captured by reference; both outlive RunFieldSession. A line
  // longer than 160 bytes is cut short by snprintf.
  auto report = [organ_count, quiet, &label, &field_stream](int step, double seconds) {
    if (quiet) return;
    char line[160];
    std::snprintf(line, sizeof line, "%s: %sstep %d: %zu organs, %.2f s\n", RUN_PROGRAM_NAME,
                  label.c_str(), step, organ_count, seconds);
    field_stream.EndStep(step, line);
  };
  // If Divert fails, the session never starts and `error` holds Divert's message.
  const bool ok = field_stream.Divert(error) &&
                  RunFieldSession(settings, *job.scene, *job.organs, report, answers, error);
  // The tool returns to the user's directory whatever the outcome; a failure to return is ignored.
  std::error_code failed;
  std::filesystem::current_path(run.user_directory, failed);
  field_stream.Finish();
  return ok;
}

void CloseFieldRun(const FieldRun& run, bool keep) {
  // An empty directory means OpenFieldRun failed or was never called, so there is nothing to keep
  // or remove.
  if (run.directory.empty()) return;
  if (keep) {
    SayRun("working directory kept: " + run.directory);
  } else {
    RemoveRunDirectory(run.directory);
  }
}

}  // namespace lumvera
