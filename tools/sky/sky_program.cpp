// lumvera-sky from command line to sky file: the file is read back through Lumvera's own
// reader before it takes the place of the target.
#include "tools/sky/sky_program.h"

#include <cstdio>
#include <string>

#include "light/sky.h"
#include "tools/sky/sky_file.h"
#include "tools/sky/sky_options.h"
#include "tools/support/whole_file.h"

namespace lumvera {

namespace {

void Say(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", SKY_PROGRAM_NAME, text.c_str());
}

// The written file must read back, sample for sample, as the table that was built, and
// Lumvera must be able to draw from it.
bool ReadsBackAsBuilt(const std::string& written, const ModelSkyTable& table, std::string& error) {
  error =
      "the table written does not read back as built, a fault of " + std::string(SKY_PROGRAM_NAME);
  struct ReadBack {
    SkyTable table = {};
    ~ReadBack() { FreeSkyTable(table); }
  } read_back;
  SkyTable& sky_table = read_back.table;
  if (!ReadSkyFile(sky_table, written.c_str(), {})) return false;
  if (sky_table.samples_per_row != table.columns || sky_table.rows != table.rows) return false;
  for (std::size_t k = 0; k < table.samples.size(); ++k) {
    if (sky_table.samples[k].cumulative != table.samples[k].cumulative ||
        sky_table.samples[k].radiance != table.samples[k].radiance)
      return false;
  }
  if (const char* problem = SkySamplingProblem(sky_table, nullptr); problem != nullptr) {
    error = std::string("Lumvera could not draw from the table written: ") + problem;
    return false;
  }
  return true;
}

}  // namespace

int RunLumveraSky(int argc, char** argv) {
  SkyOptions options;
  std::string error;
  if (!ParseSkyOptions(argc, argv, options, error)) {
    Say(error);
    std::fprintf(stderr, "Try '%s --help'.\n", SKY_PROGRAM_NAME);
    return 2;
  }
  if (options.help) {
    std::fputs(SkyUsage(SKY_PROGRAM_NAME).c_str(), stdout);
    return 0;
  }
  const SkyRequest& request = options.request;
  if (!SkyDependsOnSun(request.model) && (request.sun_given || options.moment_given))
    Say(SkyModelName(request.model) + " is the same in every azimuth; " +
        (options.moment_given ? "--site and --time are" : "--sun is") + " not used");
  const SkyFile file = MakeSkyFile(request);
  const auto check = [&file](const std::string& written, std::string& why) {
    return ReadsBackAsBuilt(written, file.table, why);
  };
  if (!WriteWholeFile(options.output_path, file.text, error, check)) {
    Say(error);
    return 1;
  }
  if (SkyDependsOnSun(request.model) && options.moment_given) Say(SunMomentText(options));
  for (const std::string& line : SkyFileReport(request, file, options.output_path)) Say(line);
  return 0;
}

}  // namespace lumvera
