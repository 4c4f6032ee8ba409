// Tests of the surface interaction and the lobe sampler: sides and materials,
// absorption, roulette, depth limit, draw order, frames and lobe densities.
#include "light/scatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/primitive.h"
#include "light/random.h"
#include "light/test_light_scene.h"
#include "light/walk_context.h"
#include "model/angles.h"

namespace lumvera {

namespace {

// An interaction on a primitive outside any walk: the scene's sequential
// stream, the step's `hits` and the primitive's own `intensity`.
template <typename Scatter>
std::int32_t OnPrimitive(LightScene& scene, Scatter scatter, Ray& ray, std::int32_t depth, float t,
                         float norm[3], Primitive& prim) {
  WalkContext walk = {};
  PrepareWalk(walk, scene.settings, scene.sky, scene.messages, &scene.random);
  const StruckSurface surface = {prim.materials, prim.intensity};
  const std::int32_t goes_on = scatter(walk, ray, depth, t, norm, surface);
  scene.hits += walk.hits;
  return goes_on;
}

Material Uniform(float r, float spec_power, float t, float trans_power) {
  Material m{};
  for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s) {
    m.reflectance[s] = r;
    m.spec_power[s] = spec_power;
    m.transmittance[s] = t;
    m.trans_power[s] = trans_power;
  }
  return m;
}

// A horizontal surface at y = 0 whose normal points up, struck by a ray
// falling from (0, 1, 0) (t = 1) unless a test says otherwise.
class ScatterTest : public testing::Test {
 protected:
  void SetUp() override {
    scene.messages = LogTo(log);
    settings.spectrum_samples = 1;
    settings.maximum_depth = -1;
    settings.roulette_threshold = 0;
    settings.roulette_kill_probability = 0.7f;
    settings.reflectance_model = REFLECTANCE_PARCINOPY;
    SeedScene(scene, 7);
    prim = Primitive{};
    prim.normal[1] = 1;
    top = Uniform(0, 0, 0, 0);
    bottom = Uniform(0, 0, 0, 0);
    prim.materials[0] = &top;
    prim.materials[1] = &bottom;
    Fall();
  }

  void Fall(float weight = 1) {
    ray = Ray{{0, 1, 0}, {0, -1, 0}, 0, {weight, weight, weight, weight, weight}};
  }

  std::int32_t Sample(std::int32_t depth = 1) {
    float norm[3] = {0, 1, 0};
    return ScatterSample(ray, depth, 1, norm, prim);
  }
  std::int32_t Spectrum(std::int32_t depth = 1) {
    float norm[3] = {0, 1, 0};
    return OnPrimitive(scene, lumvera::ScatterSpectrum, ray, depth, 1, norm, prim);
  }
  std::int32_t ScatterSample(Ray& r, std::int32_t depth, float t, float norm[3], Primitive& p) {
    return OnPrimitive(scene, lumvera::ScatterSample, r, depth, t, norm, p);
  }
  float SampleLobeDirection(const float axis[3], float exponent, float result[3]) {
    return lumvera::SampleLobeDirection(settings, scene.messages, scene.random, axis, exponent,
                                        result);
  }
  // What the scene's stream draws next.
  double NextRandom() { return lumvera::NextRandom(scene.random); }

  MessageLog log;
  LightScene scene;
  FieldSettings& settings = scene.settings;
  Primitive prim;
  Material top;
  Material bottom;
  Ray ray;
};

TEST_F(ScatterTest, SideDecidesTheMaterial) {
  // Only the struck side's material absorbs: the front is black, the back white.
  top = Uniform(0, 0, 0, 0);
  bottom = Uniform(1, -1, 0, -1);
  struct Case {
    float dir[3];
    float absorbed;
    std::int32_t goes_on;
  } cases[] = {
      {{0, -1, 0}, 1, 0},  // from above: front
      {{0, 1, 0}, 0, 1},   // from below: back
      {{1, 0, 0}, 0, 1},   // grazing the plane: back
  };
  for (const Case& c : cases) {
    for (bool spectrum : {false, true}) {
      prim.intensity[0] = 0;
      Fall();
      for (int i = 0; i < 3; ++i) ray.dir[i] = c.dir[i];
      EXPECT_EQ(spectrum ? Spectrum() : Sample(), c.goes_on);
      EXPECT_FLOAT_EQ(prim.intensity[0], c.absorbed);
    }
  }
  EXPECT_EQ(scene.hits, 6);
}

TEST_F(ScatterTest, MirrorAndStraightTransmissionAreExact) {
  // A ray at 45 degrees onto a perfect mirror, then onto a perfect window.
  const float h = std::sqrt(0.5f);
  struct Case {
    Material m;
    float out[3];
  } cases[] = {
      {Uniform(1, -1, 0, 0), {h, h, 0}},
      {Uniform(0, 0, 1, -1), {h, -h, 0}},
  };
  for (const Case& c : cases) {
    for (bool spectrum : {false, true}) {
      top = c.m;
      ray = Ray{{-h, h, 0}, {h, -h, 0}, 0, {1, 1, 1, 1, 1}};
      ASSERT_EQ(spectrum ? Spectrum() : Sample(), 1);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(ray.pt[i], 0, 1e-6);
        EXPECT_NEAR(ray.dir[i], c.out[i], 1e-6);
      }
      EXPECT_FLOAT_EQ(ray.ray_spectrum[0], 1);
      EXPECT_FLOAT_EQ(prim.intensity[0], 0);
    }
  }
}

TEST_F(ScatterTest, DepthLimitEndsAfterAbsorbing) {
  top = Uniform(0.5f, -1, 0, 0);
  struct Case {
    int maximum_depth;
    std::int32_t depth;
    std::int32_t goes_on;
  } cases[] = {{1, 1, 0}, {3, 2, 1}, {3, 3, 0}, {3, 4, 0}, {0, 1, 0}, {-1, 100, 1}};
  for (const Case& c : cases) {
    settings.maximum_depth = c.maximum_depth;
    for (bool spectrum : {false, true}) {
      prim.intensity[0] = 0;
      Fall();
      EXPECT_EQ(spectrum ? Spectrum(c.depth) : Sample(c.depth), c.goes_on);
      EXPECT_FLOAT_EQ(prim.intensity[0], 0.5f);
    }
  }
}

TEST_F(ScatterTest, NoDirectLightSkipsOnlyTheFirstSurface) {
  settings.no_direct_light = true;
  top = Uniform(0.5f, -1, 0, 0);
  for (bool spectrum : {false, true}) {
    prim.intensity[0] = 0;
    Fall();
    EXPECT_EQ(spectrum ? Spectrum(1) : Sample(1), 1);
    EXPECT_FLOAT_EQ(prim.intensity[0], 0);
    EXPECT_FLOAT_EQ(ray.ray_spectrum[0], 0.5f);
    Fall();
    EXPECT_EQ(spectrum ? Spectrum(2) : Sample(2), 1);
    EXPECT_FLOAT_EQ(prim.intensity[0], 0.5f);
  }
}

// The sequence that a fixed seed produces, for replaying what a call drew;
// the scene is seeded with it again, ready to draw the same.
struct Draws {
  double u[8];
  Draws(LightScene& scene, int seed) {
    SeedScene(scene, seed);
    for (double& v : u) v = NextRandom(scene.random);
    SeedScene(scene, seed);
  }
};

// The Lambertian lobe around (0, 1, 0), whose frame is x = (0, 0, 1),
// y = (1, 0, 0), for the two draws u1 and u2.
void LambertUp(double u1, double u2, float out[3]) {
  const double alpha = 2 * PI * u1;
  const double beta = std::acos(1 - 2 * u2) / 2;
  out[0] = static_cast<float>(std::sin(beta) * std::sin(alpha));
  out[1] = static_cast<float>(std::cos(beta));
  out[2] = static_cast<float>(std::sin(beta) * std::cos(alpha));
}

TEST_F(ScatterTest, SampleDrawsBranchThenRouletteThenLobe) {
  settings.roulette_threshold = 0.5f;
  settings.roulette_kill_probability = 0;  // always survives, still draws
  top = Uniform(1, 0, 0, 0);
  Draws d(scene, 11);
  Fall(0.25f);
  ASSERT_EQ(Sample(), 1);
  float expected[3];
  LambertUp(d.u[2], d.u[3], expected);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ray.dir[i], expected[i], 1e-5);
  EXPECT_EQ(NextRandom(), d.u[4]);

  // Above the threshold nothing is drawn for the roulette.
  Draws e(scene, 12);
  Fall(0.75f);
  ASSERT_EQ(Sample(), 1);
  LambertUp(e.u[1], e.u[2], expected);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ray.dir[i], expected[i], 1e-5);
  EXPECT_EQ(NextRandom(), e.u[3]);
}

TEST_F(ScatterTest, SpectrumDrawsRouletteBranchRepresentativeThenLobe) {
  settings.roulette_threshold = 0.5f;
  settings.roulette_kill_probability = 0;
  top = Uniform(1, 0, 0, 0);
  Draws d(scene, 13);
  Fall(0.25f);
  ASSERT_EQ(Spectrum(), 1);
  float expected[3];
  LambertUp(d.u[3], d.u[4], expected);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ray.dir[i], expected[i], 1e-5);
  EXPECT_EQ(NextRandom(), d.u[5]);
}

TEST_F(ScatterTest, SampleBranchFollowsTheDraw) {
  // The branch draw u reflects when u * d < R; here R = 0.3, T = 0.3.
  top = Uniform(0.3f, -1, 0.3f, -1);
  for (int seed = 0; seed < 20; ++seed) {
    Draws d(scene, seed);
    Fall();
    ASSERT_EQ(Sample(), 1);
    EXPECT_EQ(ray.dir[1] > 0, d.u[0] * 0.6 < 0.3) << seed;
    EXPECT_FLOAT_EQ(ray.ray_spectrum[0], 0.6f);
  }
}

TEST_F(ScatterTest, RouletteKillsAtItsRateAndKeepsTheExpectation) {
  settings.roulette_threshold = 0.1f;
  top = Uniform(0.5f, -1, 0.5f, -1);
  const int n = 20000;
  int killed = 0;
  double carried = 0;
  for (int i = 0; i < n; ++i) {
    Fall(0.1f);
    prim.intensity[0] = 0;
    if (Sample() == 0) {
      ++killed;
      // Booking the killed weight as well would add light on top of the
      // survivors' scaling.
      EXPECT_EQ(prim.intensity[0], 0.0f);
    } else {
      EXPECT_FLOAT_EQ(ray.ray_spectrum[0], 0.1f / 0.3f);
      carried += ray.ray_spectrum[0];
    }
  }
  const double rate = static_cast<double>(killed) / n;
  EXPECT_NEAR(rate, 0.7, 4 * std::sqrt(0.7 * 0.3 / n));
  // What goes on is on average what would have gone on without roulette.
  const double sigma = 0.1 / 0.3 * std::sqrt(0.7 * 0.3 / n);
  EXPECT_NEAR(carried / n, 0.1, 4 * sigma);

  // A weight above the threshold is never tested (no extra draw, no kill).
  for (int i = 0; i < 1000; ++i) {
    Fall(0.11f);
    ASSERT_EQ(Sample(), 1);
    EXPECT_FLOAT_EQ(ray.ray_spectrum[0], 0.11f);
  }
}

TEST_F(ScatterTest, SpectrumRouletteKillsAllSamplesTogether) {
  settings.spectrum_samples = 2;
  settings.roulette_threshold = 0.1f;
  top = Uniform(1, -1, 0, -1);
  const int n = 20000;
  int killed = 0;
  for (int i = 0; i < n; ++i) {
    ray = Ray{{0, 1, 0}, {0, -1, 0}, 0, {0.1f, 0.05f, 0, 0, 0}};  // sum 0.15 <= 2 * 0.1
    if (Spectrum() == 0) {
      ++killed;
    } else {
      EXPECT_FLOAT_EQ(ray.ray_spectrum[0], 0.1f / 0.3f);
      EXPECT_FLOAT_EQ(ray.ray_spectrum[1], 0.05f / 0.3f);
    }
  }
  EXPECT_NEAR(static_cast<double>(killed) / n, 0.7, 4 * std::sqrt(0.7 * 0.3 / n));
  // A white surface absorbs nothing, and a killed ray books nothing either.
  EXPECT_EQ(prim.intensity[0], 0.0f);
  EXPECT_EQ(prim.intensity[1], 0.0f);
}

TEST_F(ScatterTest, SpectrumBranchesKeepEachSamplesExpectation) {
  // Expected weight after the interaction is w * R[s] reflected and w * T[s]
  // transmitted, for every sample, whatever branch the draws pick.
  settings.spectrum_samples = 3;
  const float r[3] = {0.6f, 0.1f, 0.0f};
  const float t[3] = {0.2f, 0.5f, 0.3f};
  for (int s = 0; s < 3; ++s) {
    top.reflectance[s] = r[s];
    top.transmittance[s] = t[s];
    top.spec_power[s] = -1;
    top.trans_power[s] = -1;
  }
  const int n = 40000;
  double up[3] = {0, 0, 0};
  double down[3] = {0, 0, 0};
  double up_sq[3] = {0, 0, 0};
  double down_sq[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    Fall();
    ASSERT_EQ(Spectrum(), 1);
    for (int s = 0; s < 3; ++s) {
      const double w = ray.ray_spectrum[s];
      (ray.dir[1] > 0 ? up : down)[s] += w;
      (ray.dir[1] > 0 ? up_sq : down_sq)[s] += w * w;
    }
  }
  for (int s = 0; s < 3; ++s) {
    const double sigma_up = std::sqrt((up_sq[s] / n - std::pow(up[s] / n, 2)) / n);
    const double sigma_down = std::sqrt((down_sq[s] / n - std::pow(down[s] / n, 2)) / n);
    EXPECT_NEAR(up[s] / n, r[s], 4 * sigma_up + 1e-9) << s;
    EXPECT_NEAR(down[s] / n, t[s], 4 * sigma_down + 1e-9) << s;
  }
}

TEST_F(ScatterTest, RepresentativeIsDrawnByItsShareOfTheBranch) {
  // Shares of the reflection w * R: sample 0 has d = 0 and no share, samples
  // 1 and 2 take 1/3 and 2/3. Scattering keeps only d of each weight, which
  // must not shrink the shares the draw is laid over.
  settings.spectrum_samples = 3;
  const float r[3] = {0.0f, 0.1f, 0.2f};
  const float power[3] = {5, 1, 3};
  for (int s = 0; s < 3; ++s) {
    top.reflectance[s] = r[s];
    top.spec_power[s] = power[s];
  }
  const int n = 6000;
  int first = 0;
  for (int i = 0; i < n; ++i) {
    Fall();
    ASSERT_EQ(Spectrum(), 1);
    // The representative keeps w * R / (sumR / sum) = R; the other sample is
    // corrected for its own exponent.
    const bool one = std::fabs(ray.ray_spectrum[1] - 0.1f) < 1e-7f;
    const bool two = std::fabs(ray.ray_spectrum[2] - 0.2f) < 1e-7f;
    ASSERT_NE(one, two) << ray.ray_spectrum[1] << " " << ray.ray_spectrum[2];
    if (one) ++first;
    EXPECT_EQ(ray.ray_spectrum[0], 0);
  }
  EXPECT_NEAR(static_cast<double>(first) / n, 1.0 / 3, 4 * std::sqrt(2.0 / 9 / n));
}

TEST_F(ScatterTest, LobeCorrectionFollowsTheExponents) {
  settings.spectrum_samples = 2;
  top = Uniform(1, 2, 0, 0);
  top.spec_power[1] = 4;
  for (int i = 0; i < 200; ++i) {
    Fall();
    ASSERT_EQ(Spectrum(), 1);
    const double e = ray.dir[1];  // cos of the angle from the normal (Lambertian lobe)
    const bool first_drew = std::fabs(ray.ray_spectrum[0] - 1.0f) < 1e-6f;
    if (first_drew) {
      EXPECT_NEAR(ray.ray_spectrum[1], std::pow(e, 2) * 6 / 4, 1e-4);
    } else {
      EXPECT_FLOAT_EQ(ray.ray_spectrum[1], 1);
      EXPECT_NEAR(ray.ray_spectrum[0], std::pow(e, -2) * 4 / 6, 1e-3 * std::pow(e, -2));
    }
  }
}

TEST_F(ScatterTest, ExactRepresentativeLeavesOtherExponentsUncorrected) {
  // A mirror representative draws no angle, so every sample follows the
  // mirror direction with the weight of its branch alone; a lobe
  // representative corrects the mirror sample.
  settings.spectrum_samples = 2;
  top = Uniform(0.5f, -1, 0, 0);
  top.spec_power[1] = 4;
  int mirrored = 0;
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    Fall();
    ASSERT_EQ(Spectrum(), 1);
    if (ray.dir[0] == 0 && ray.dir[1] == 1 && ray.dir[2] == 0) {
      ++mirrored;
      EXPECT_EQ(ray.ray_spectrum[0], 0.5f);
      EXPECT_EQ(ray.ray_spectrum[1], 0.5f);
    } else {
      EXPECT_EQ(ray.ray_spectrum[1], 0.5f);
      EXPECT_NEAR(ray.ray_spectrum[0], 0.5 * std::pow(ray.dir[1], -5.0) / 6,
                  1e-4 * ray.ray_spectrum[0]);
    }
  }
  EXPECT_NEAR(static_cast<double>(mirrored) / n, 0.5, 4 * std::sqrt(0.25 / n));
}

TEST_F(ScatterTest, LobeCorrectionNeverMakesAWeightNegative) {
  // An exponent of -3 (exact, like -1) has a lobe factor (p + 2)/(a0 + 2)
  // below 0: the sample loses its weight instead of carrying negative light.
  settings.spectrum_samples = 2;
  top = Uniform(0.5f, -3, 0, 0);
  top.spec_power[1] = 4;
  int corrected = 0;
  for (int i = 0; i < 200; ++i) {
    Fall();
    ASSERT_EQ(Spectrum(), 1);
    EXPECT_GE(ray.ray_spectrum[0], 0.0f);
    if (ray.ray_spectrum[0] == 0.0f) ++corrected;
  }
  EXPECT_GT(corrected, 50);
}

TEST_F(ScatterTest, ParcinopyIgnoresTheExponentForTheDirection) {
  // Same draws, exponents 0 and 50: the same direction under parcinopy.
  top = Uniform(1, 0, 0, 0);
  SeedScene(scene, 5);
  Fall();
  ASSERT_EQ(Sample(), 1);
  const Ray first = ray;
  top = Uniform(1, 50, 0, 0);
  SeedScene(scene, 5);
  Fall();
  ASSERT_EQ(Sample(), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ray.dir[i], first.dir[i]);
}

TEST_F(ScatterTest, GlossyBranchesLeaveOnTheirSide) {
  // Blinn and Phong draw around the mirror or straight direction until the
  // ray leaves on the side its branch belongs to.
  const int n = 2000;
  for (std::int8_t model : {REFLECTANCE_BLINN, REFLECTANCE_PHONG}) {
    settings.reflectance_model = model;
    top = Uniform(0.5f, 0, 0.5f, 0);
    int up = 0;
    for (int i = 0; i < n; ++i) {
      // A steep ray, so that half of a wide lobe falls on the wrong side.
      ray = Ray{{0, 0.1f, 0}, {0.995f, -0.0998749f, 0}, 0, {1, 1, 1, 1, 1}};
      const float t = 1.0f;
      float norm[3] = {0, 1, 0};
      ASSERT_EQ(ScatterSample(ray, 1, t, norm, prim), 1);
      const float len =
          std::sqrt(ray.dir[0] * ray.dir[0] + ray.dir[1] * ray.dir[1] + ray.dir[2] * ray.dir[2]);
      EXPECT_NEAR(len, 1, 1e-5);
      up += ray.dir[1] > 0;
    }
    // Half reflect and half transmit; without the redraws about a quarter of
    // all rays would leave on the wrong side.
    EXPECT_NEAR(static_cast<double>(up) / n, 0.5, 4 * std::sqrt(0.25 / n)) << int(model);
  }
}

struct FrameCase {
  float axis[3];
  float x[3];  // direction for alpha = 0
  float y[3];  // direction for alpha = 90 degrees
};

TEST_F(ScatterTest, LobeFrameFollowsTheAxis) {
  // Replaying the draws of a fixed seed checks which vectors alpha = 0 and
  // alpha = 90 degrees tilt the direction towards.
  const FrameCase cases[] = {
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
  };
  for (const FrameCase& c : cases) {
    Draws d(scene, 21);
    float out[3];
    const float beta = SampleLobeDirection(c.axis, 0, out);
    const double alpha = 2 * PI * d.u[0];
    const double b = std::acos(1 - 2 * d.u[1]) / 2;
    EXPECT_NEAR(beta, b, 1e-6);
    for (int i = 0; i < 3; ++i) {
      const double want = std::sin(b) * std::cos(alpha) * c.x[i] + std::cos(b) * c.axis[i] +
                          std::sin(b) * std::sin(alpha) * c.y[i];
      EXPECT_NEAR(out[i], want, 1e-5) << i;
    }
  }
}

TEST_F(ScatterTest, NegativeExponentGivesTheAxisWithoutDrawing) {
  Draws d(scene, 3);
  const float axis[3] = {0.6f, 0.8f, 0};
  float out[3];
  EXPECT_EQ(SampleLobeDirection(axis, -1, out), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], axis[i]);
  EXPECT_EQ(NextRandom(), d.u[0]);
}

// A lobe needs an axis of unit length: a short one cannot be drawn around,
// and the walk that met it fails with the program's message instead of going
// on with a made-up direction.
TEST_F(ScatterTest, ShortAxisFailsTheWalk) {
  const float axis[3] = {0.4f, 0.4f, 0.4f};
  float out[3];
  EXPECT_EQ(SampleLobeDirection(axis, 1, out), LOBE_WITHOUT_AXIS);

  top = Uniform(1, 1, 0, 0);  // every ray reflected, round a drawn lobe
  float norm[3] = {0.4f, 0.4f, 0.4f};
  WalkContext walk = {};
  PrepareWalk(walk, settings, scene.sky, scene.messages, &scene.random);
  const StruckSurface surface = {prim.materials, prim.intensity};
  EXPECT_EQ(lumvera::ScatterSpectrum(walk, ray, 1, 1.0f, norm, surface), 0);
  EXPECT_STREQ(walk.failure, "radiance - internal error 1e.");
}

TEST_F(ScatterTest, TraceLinesAtVerboseTwo) {
  settings.verbose = 2;
  struct Case {
    Material m;
    const char* text;
  } cases[] = {
      {Uniform(1, -1, 0, 0),
       "Lumvera - hit at depth 2\nLumvera - side: 0\n"
       "Lumvera - spawning a new ray (0, 0, 0) (0, 1, 0).\n"},
      {Uniform(0, 0, 1, -1),
       "Lumvera - hit at depth 2\nLumvera - side: 0\nLumvera - transmitted ray.\n"
       "Lumvera - spawning a new ray (0, 0, 0) (0, -1, 0).\n"},
      {Uniform(0, 0, 0, 0), "Lumvera - hit at depth 2\nLumvera - side: 0\n"},
  };
  for (const Case& c : cases) {
    for (bool spectrum : {false, true}) {
      top = c.m;
      Fall();
      log.clear();
      spectrum ? Spectrum(2) : Sample(2);
      EXPECT_TRUE(AllAt(log, MessageLevel::TRACE));
      EXPECT_EQ(TakeLogText(log), c.text);
    }
  }
  // Verbose 1 prints none of them.
  settings.verbose = 1;
  top = Uniform(1, -1, 0, 0);
  Fall();
  log.clear();
  Sample();
  EXPECT_EQ(LogText(log), "");
}

TEST_F(ScatterTest, LobeTraceLineInDegrees) {
  settings.verbose = 2;
  Draws d(scene, 4);
  const float axis[3] = {0, 1, 0};
  float out[3];
  log.clear();
  const float beta = SampleLobeDirection(axis, 0, out);
  EXPECT_TRUE(AllAt(log, MessageLevel::TRACE));
  const std::string text = LogText(log);
  double alpha_deg = 0;
  double beta_deg = 0;
  float v[3];
  ASSERT_EQ(std::sscanf(text.c_str(), "Lumvera - alpha=%lf, beta=%lf, vec=(%f, %f, %f).\n",
                        &alpha_deg, &beta_deg, &v[0], &v[1], &v[2]),
            5)
      << text;
  EXPECT_NEAR(alpha_deg, 360 * d.u[0], 1e-3);
  EXPECT_NEAR(beta_deg, beta * 180 / PI, 1e-3);
  EXPECT_NEAR(v[1], std::cos(beta), 1e-4);
}

struct LobeCase {
  std::int8_t model;
  float n;
  double mean;    // E[cos beta]
  double p_half;  // P(cos beta > 0.5)
  double p_high;  // P(cos beta > 0.9)
};

TEST_F(ScatterTest, LobesFollowTheirDensities) {
  // cos beta = (1-u)^(1/(n+1)) for Phong; cos(beta/2) = (1-u)^(1/(n+2)) for
  // Blinn; sin^2 beta = u for parcinopy.
  auto phong = [](double n) {
    return LobeCase{REFLECTANCE_PHONG, static_cast<float>(n), (n + 1) / (n + 2),
                    1 - std::pow(0.5, n + 1), 1 - std::pow(0.9, n + 1)};
  };
  auto blinn = [](double n) {
    return LobeCase{REFLECTANCE_BLINN, static_cast<float>(n), n / (n + 4),
                    1 - std::pow(0.75, (n + 2) / 2), 1 - std::pow(0.95, (n + 2) / 2)};
  };
  const LobeCase cases[] = {
      phong(0), phong(10), blinn(0), blinn(20), {REFLECTANCE_PARCINOPY, 7, 2.0 / 3, 0.75, 1 - 0.81},
  };
  const float axis[3] = {0.267261f, 0.534522f, 0.801784f};  // (1, 2, 3) normalised
  const int n = 40000;
  for (const LobeCase& c : cases) {
    settings.reflectance_model = c.model;
    double sum = 0;
    double sum_sq = 0;
    int half = 0;
    int high = 0;
    for (int i = 0; i < n; ++i) {
      float out[3];
      const float beta = SampleLobeDirection(axis, c.n, out);
      const double cb = out[0] * axis[0] + out[1] * axis[1] + out[2] * axis[2];
      ASSERT_NEAR(cb, std::cos(beta), 1e-5);
      ASSERT_NEAR(out[0] * out[0] + out[1] * out[1] + out[2] * out[2], 1, 1e-5);
      sum += cb;
      sum_sq += cb * cb;
      half += cb > 0.5;
      high += cb > 0.9;
    }
    const double mean = sum / n;
    const double sigma = std::sqrt((sum_sq / n - mean * mean) / n);
    EXPECT_NEAR(mean, c.mean, 4 * sigma) << int(c.model) << " " << c.n;
    EXPECT_NEAR(static_cast<double>(half) / n, c.p_half,
                4 * std::sqrt(c.p_half * (1 - c.p_half) / n) + 1e-9)
        << int(c.model) << " " << c.n;
    EXPECT_NEAR(static_cast<double>(high) / n, c.p_high,
                4 * std::sqrt(c.p_high * (1 - c.p_high) / n) + 1e-9)
        << int(c.model) << " " << c.n;
  }
}

}  // namespace

}  // namespace lumvera
