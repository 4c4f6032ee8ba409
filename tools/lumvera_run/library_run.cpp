// Steps lit in-process, shown as a field's steps are.
#include "tools/lumvera_run/library_run.h"

#include <chrono>
#include <cstdio>

#include "platform/preprocess.h"
#include "tools/field_driver/interruption.h"
#include "tools/field_driver/specification_copy.h"
#include "tools/lumvera_run/library_answers.h"
#include "tools/scene_input/library_scene.h"
#include "tools/support/run_say.h"

namespace lumvera {

namespace {

// A library message ends as the field's did, with its line end; ours carry none.
std::string MessageOf(const lumvera::Status& status) {
  // The status text is copied so that every trailing line end can be stripped: a message of "no
  // scene\n\n" comes back as "no scene".
  std::string text = status.message;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

bool OpenLibraryRun(const FieldJob& job, int ground_organ, LibraryRun& run, std::string& error) {
  run.ground_organ = ground_organ;
  std::string text;
  // On failure error is left as SpecificationCopyText set it, and run.scene is not made.
  if (!SpecificationCopyText(job.settings.specification_path, "", job.appended, text, error))
    return false;
  const lumvera::Specification spec = lumvera::Specification::FromText(text);
  // The answer count and the number of runs come from the job's parsed settings, not from the text
  // just built; LibraryAnswers uses both at every step.
  run.answer_parameters = AnswerParameterCount(job.spec->settings);
  run.runs = job.spec->settings.number_of_runs;
  // Its messages go where a field's go: to the message filter of the step that runs.
  lumvera::SceneOptions options;
  // The lambda holds run by reference, so run must outlive the scene. Messages that arrive while
  // no step runs (listener null) are dropped, and the level is not used.
  options.messages = [&run](lumvera::MessageLevel, const std::string& text) {
    if (run.listener != nullptr) run.listener->TakeMessage(text);
  };
  options.preprocess = [](const std::string& path, std::string& text) {
    return PreprocessFile(path, text);
  };
  const lumvera::Status status =
      MakeLibraryScene(*job.scene, *job.organs, spec, options, run.scene);
  if (!status.ok()) error = MessageOf(status);
  return status.ok();
}

// A light that is given replaces the scene's light before the stream starts; without one, the
// scene keeps the light it already had.
bool RunLibrary(LibraryRun& run, const FieldJob& job, const LibraryLight& light,
                std::vector<OrganAnswer>& answers, std::string& error) {
  const FieldJobSettings& options = job.settings;
  if (light.light) {
    const lumvera::Status status = run.scene->SetLight(*light.light);
    if (!status.ok()) {
      error = MessageOf(status);
      return false;
    }
  }
  // The library's own messages go where a field's go: through the message filter.
  FieldErrorStream stream(StreamSettings(options, job.spec->settings, job.label));
  if (!stream.Listen(error)) return false;
  // listener is set only after Listen succeeded and is cleared before Finish, so the messages
  // lambda reaches the stream only while it listens.
  run.listener = &stream;
  lumvera::LightOptions step_options;
  step_options.seed = light.seed;
  step_options.stop = StopRequest();
  step_options.progress = [&stream](std::uint64_t done, std::uint64_t total) {
    stream.HearRays(done, total);
  };
  bool ok = true;
  // Steps count from 1 for the messages, while the library's step number is zero-based. A signal
  // already pending stops the loop before the next step.
  for (int step = 1; ok && step <= options.steps && InterruptingSignal() == 0; ++step) {
    const auto start = std::chrono::steady_clock::now();
    step_options.step = static_cast<std::uint32_t>(step - 1);
    lumvera::LightResult result;
    // The limit is armed only around Light and cleared right after, so building the answers and
    // printing are not cut short.
    LimitStep(static_cast<unsigned>(options.timeout_seconds));
    const lumvera::Status status = run.scene->Light(step_options, result);
    LimitStep(0);
    // A timeout is tested first, so it wins over a signal or a failed status it may have caused.
    // An interruption sets no error, which is the header's "with none" case.
    if (StepTimedOut()) {
      error = "step " + std::to_string(step) + " did not finish within " +
              std::to_string(options.timeout_seconds) + " s and was stopped";
      ok = false;
    } else if (InterruptingSignal() != 0) {
      ok = false;
    } else if (!status.ok()) {
      error = MessageOf(status);
      ok = false;
    }
    if (!ok) break;
    // answers and run.last are overwritten at each step, so only the last step's values remain.
    answers = LibraryAnswers(result, run.answer_parameters, run.runs);
    run.last = {SharesOfStep(result, run.ground_organ), result.organ_sunlit};
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (!options.quiet) {
      char line[160];
      std::snprintf(line, sizeof line, "%s: %sstep %d: %zu organs, %.2f s\n", RUN_PROGRAM_NAME,
                    job.label.c_str(), step, job.organs->size(), seconds.count());
      stream.EndStep(step, line);
    }
  }
  run.listener = nullptr;
  stream.Finish();
  return ok;
}

// base is copied into the lambda and copied again at each call, so the label set for one session
// does not carry into the next. run is held by reference and must outlive the lighter.
SessionLighter LibrarySessions(LibraryRun& run, const FieldJob& base) {
  return [&run, base](const PlannedSession& session, std::size_t index, std::uint32_t seed,
                      std::vector<OrganAnswer>& answers, std::string& error) {
    FieldJob job = base;
    LibraryLight light;
    light.seed = static_cast<std::int32_t>(seed);
    lumvera::SceneLight scene_light;
    if (session.light == SessionLight::SUN) {
      lumvera::ParallelLight sun;
      for (int c = 0; c < 3; ++c) sun.towards[c] = session.towards_sun[c];
      scene_light.sources.push_back(sun);
      job.label = "sun: ";
    } else {
      scene_light.sky = session.sky_file.text;
      // The sky's name comes from the session index, as "sky-3.txt" for index 3.
      scene_light.sky_name = "sky-" + std::to_string(index) + ".txt";
      job.label = "sky: ";
    }
    light.light = scene_light;
    if (!RunLibrary(run, job, light, answers, error)) return false;
    // sessions grows to fit index, so sessions can be lit in any order. Slots not yet lit keep
    // default StepBalance values, and a slot is stored only when its run succeeded.
    if (run.sessions.size() <= index) run.sessions.resize(index + 1);
    run.sessions[index] = run.last;
    return true;
  };
}

}  // namespace lumvera
