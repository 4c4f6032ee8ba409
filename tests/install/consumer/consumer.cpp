// A caller of the installed library: a black square leaf of area 1 under
// vertical rays absorbs its area, within the noise of the rays.
#include <lumvera/lumvera.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

int main() {
  const lumvera::Specification spec = lumvera::Specification::FromText(
      "domain size: 2x1x2\n"
      "position: -1 0 -1\n"
      "ray density: 20000\n"
      "seed: 3\n"
      "maximum depth: 1\n"
      "leaf material (top): 0 0 0 0 1.4\n"
      "leaf material (bottom): 0 0 0 0 1.4\n");
  lumvera::Scene scene(spec);
  const float square[] = {-.5f, .5f, -.5f, -.5f, .5f, .5f, .5f, .5f, .5f, .5f, .5f, -.5f};
  const std::int32_t quad[] = {0, 1, 2, 3};
  lumvera::Status status = scene.AddOrgan("leaf", square, 4, quad, 1, 4, 1, 2);
  lumvera::LightResult result;
  if (status.ok()) {
    lumvera::LightOptions options;
    options.threads = 1;
    status = scene.Light(options, result);
  }
  if (!status.ok()) {
    std::fprintf(stderr, "consumer: %s\n", status.message.c_str());
    return 1;
  }
  if (result.organ_light.size() != 1 || result.organ_area.size() != 1) {
    std::fprintf(stderr, "consumer: %zu organ rows for one leaf\n", result.organ_light.size());
    return 1;
  }
  // About 20 000 rays fall on the leaf: four standard deviations of their count.
  const double light = result.organ_light[0], area = result.organ_area[0];
  const double tolerance = 4 * std::sqrt(20000.0) / 20000;
  std::printf("the leaf of area %g absorbed %g of %llu rays\n", area, light,
              static_cast<unsigned long long>(result.rays));
  if (std::fabs(area - 1) > 1e-6 || std::fabs(light - area) > tolerance || result.rays == 0) {
    std::fprintf(stderr, "consumer: a black leaf of area %g absorbed %g\n", area, light);
    return 1;
  }
  return 0;
}
