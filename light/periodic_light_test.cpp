// A periodic canopy stands for an endless field: every plot gets the light of
// one plot, whatever the sun's angle, the domain's height or the other
// primitives. Checked against what is known in closed form: the beam's cosine
// on an open ground, Beer's law under a leaf canopy of spherical leaf angles,
// and the open sky seen by rays leaving an unshaded object.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/primitive.h"
#include "geometry/vector.h"
#include "light/shoot_from_above.h"
#include "light/shoot_from_query.h"
#include "light/shoot_from_sources.h"
#include "light/sky.h"
#include "light/test_light_scene.h"
#include "model/angles.h"
#include "model/query.h"

namespace lumvera {

namespace {

constexpr int BLACK = 2;
constexpr int CLEAR = 3;  // lets every ray through unchanged

// A periodic plot of 1 x height x 1 from the origin, `across` cells a side,
// with black and clear materials.
void UsePeriodicPlot(LightScene& scene, float height, int across = 10) {
  UseTestSettings(scene);
  const float low[3] = {0, 0, 0};
  const float size[3] = {1, height, 1};
  UseGrid(scene, across, static_cast<int>(across * height), across, low, size);
  scene.settings.periodic_canopy = true;
  scene.settings.material_count = 4;
  Material& clear = scene.settings.material_table[CLEAR];
  for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s) {
    clear.transmittance[s] = 1;
    clear.trans_power[s] = -1;  // straight on
  }
}

// One source whose light comes from `zenith` degrees off the vertical.
void UseSource(FieldSettings& settings, double zenith) {
  const double z = zenith * PI / 180;
  LightSource& source = settings.light_sources[0];
  source.direction[0] = static_cast<float>(-std::sin(z));
  source.direction[1] = static_cast<float>(-std::cos(z));
  source.direction[2] = 0;
  const float up[3] = {0, 1, 0};
  if (std::fabs(source.direction[1]) > 0.999f) {
    source.xvec[0] = 0, source.xvec[1] = 0, source.xvec[2] = 1;
  } else {
    CrossProduct(source.direction, up, source.xvec);
    Normalize(source.xvec);
  }
  CrossProduct(source.direction, source.xvec, source.yvec);
  source.weight = 1;
  settings.light_source_count = 1;
}

// A sky of even radiance: directions in proportion to solid angle, the
// columns counted from the horizon up to the zenith.
void UseEvenSky(LightScene& scene) {
  constexpr int columns = 181;
  SkyTable& sky_table = scene.sky;
  delete[] sky_table.samples;
  sky_table = SkyTable{columns, 2, new SkySample[2 * columns], false, false};
  for (int i = 0; i < columns; ++i) {
    const double elevation = i * (PI / 2) / (columns - 1);
    sky_table.samples[i] = {0.0f, 1.0f};
    // A trace of weight keeps the lowest column rising as well.
    sky_table.samples[columns + i] = {static_cast<float>(std::sin(elevation) + 1e-6), 1.0f};
  }
  scene.settings.sky_loaded = true;
}

// The standard deviation of a count of rays, each landing with probability p,
// over `rays` rays, divided by the density: the Monte Carlo error of an answer.
double CountError(double p, double rays, double density) {
  return std::sqrt(rays * p * (1 - p)) / density;
}

TEST(PeriodicLightTest, OpenGroundGetsTheBeamsCosine) {
  struct Case {
    double zenith;
    float height;
    bool clear_leaf;  // a primitive that changes nothing but the primitives' box
  };
  const Case cases[] = {
      {0, 1, false}, {36, 1, false}, {36, 1, true},  {36, 3, false},
      {36, 3, true}, {60, 1, true},  {75, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zenith << " degrees, height " << c.height
                                    << (c.clear_leaf ? ", clear leaf" : ""));
    LightScene scene;
    UsePeriodicPlot(scene, c.height);
    FieldSettings& settings = scene.settings;
    UseSource(settings, c.zenith);
    settings.ray_density = 40000;
    Primitive* ground = AddHorizontalLeaf(scene, 0, 0, 1, 1, 0.001f, BLACK);
    if (c.clear_leaf) AddHorizontalLeaf(scene, 0.05f, 0.05f, 0.15f, 0.15f, 0.9f * c.height, CLEAR);
    ASSERT_TRUE(ShootFromSources(scene).ok());
    const double cosine = std::cos(c.zenith * PI / 180);
    const double answer = ground->intensity[0] / settings.ray_density;
    // The disc around the top face sends about pi/2 rays for every one that
    // enters it.
    const double disc = PI / 2 * settings.ray_density;
    EXPECT_NEAR(answer, cosine, 4 * CountError(cosine / (PI / 2), disc, settings.ray_density));
  }
}

// Black square leaves of side 0.012 at leaf area index 2, their normals
// uniform on the sphere (G = 1/2), over a black ground. A leaf that crosses a
// side of the plot is there again, one plot width over.
Primitive* BuildBeersCanopy(LightScene& scene) {
  UsePeriodicPlot(scene, 1, 40);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float side = 0.012f;
  const int leaves = static_cast<int>(2.0 / (side * side));
  for (int i = 0; i < leaves; ++i) {
    const float centre[3] = {unit(random), 0.1f + 0.8f * unit(random), unit(random)};
    const float cz = 2 * unit(random) - 1;
    const float phi = static_cast<float>(2 * PI) * unit(random);
    float normal[3] = {std::sqrt(1 - cz * cz) * std::cos(phi), cz,
                       std::sqrt(1 - cz * cz) * std::sin(phi)};
    float u[3];
    const float helper[3] = {std::fabs(normal[0]) < 0.9f ? 1.0f : 0.0f,
                             std::fabs(normal[0]) < 0.9f ? 0.0f : 1.0f, 0};
    CrossProduct(normal, helper, u);
    Normalize(u);
    float v[3];
    CrossProduct(normal, u, v);
    const float su[4] = {-1, 1, 1, -1}, sv[4] = {-1, -1, 1, 1};
    for (float dx : {-1.0f, 0.0f, 1.0f}) {
      for (float dz : {-1.0f, 0.0f, 1.0f}) {
        float corners[12];
        bool reaches = true;
        for (int k = 0; k < 4; ++k) {
          corners[3 * k] = centre[0] + dx + side / 2 * (su[k] * u[0] + sv[k] * v[0]);
          corners[3 * k + 1] = centre[1] + side / 2 * (su[k] * u[1] + sv[k] * v[1]);
          corners[3 * k + 2] = centre[2] + dz + side / 2 * (su[k] * u[2] + sv[k] * v[2]);
        }
        // The copy one plot over is needed only where the leaf crosses a side.
        for (int c : {0, 2}) {
          float low = corners[c], high = corners[c];
          for (int k = 1; k < 4; ++k) {
            low = std::fmin(low, corners[3 * k + c]);
            high = std::fmax(high, corners[3 * k + c]);
          }
          if (high < 0 || low > 1) reaches = false;
        }
        if (!reaches) continue;
        Primitive* leaf = AddFieldPrimitive(scene, PRIM_POLYGON, 12, corners);
        leaf->materials[0] = leaf->materials[1] = &scene.settings.material_table[BLACK];
        EnterIntoGrid(scene, leaf);
      }
    }
  }
  return AddHorizontalLeaf(scene, 0, 0, 1, 1, 0.001f, BLACK);
}

TEST(PeriodicLightTest, GroundUnderLeavesFollowsBeersLaw) {
  enum Light { VERTICAL, BEAM, SKY };
  struct Case {
    const char* name;
    Light light;
    double open;      // the open ground's answer under this light
    double expected;  // the ground's light relative to the open ground's
  };
  // exp(-G LAI) straight down, exp(-G LAI / cos 36) under the beam, 2 E3(G LAI)
  // under the even sky, whose directions have a mean cosine of 1/2.
  const double beam = std::cos(36 * PI / 180);
  const Case cases[] = {{"vertical rays", VERTICAL, 1, std::exp(-1.0)},
                        {"a beam 36 degrees off the vertical", BEAM, beam, std::exp(-1.0 / beam)},
                        {"an even sky", SKY, 0.5, 0.2193839}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LightScene scene;
    Primitive* ground = BuildBeersCanopy(scene);
    scene.settings.ray_density = 100000;
    if (c.light == BEAM) UseSource(scene.settings, 36);
    if (c.light == SKY) UseEvenSky(scene);
    if (c.light == VERTICAL) {
      ASSERT_TRUE(ShootFromAbove(scene).ok());
    } else {
      ASSERT_TRUE(ShootFromSources(scene).ok());
    }
    const double relative = ground->intensity[0] / scene.settings.ray_density / c.open;
    std::printf("%s: the ground gets %.4f of the open ground's light, Beer's law says %.4f\n",
                c.name, relative, c.expected);
    // Rays give about 0.002, one random canopy about 0.005, and the sky
    // table's columns a little more.
    EXPECT_NEAR(relative, c.expected, 0.015);
  }
}

TEST(PeriodicLightTest, RaysFromAnUnshadedObjectSeeTheOpenSkyAtAnyHeight) {
  for (float height : {1.0f, 5.0f}) {
    SCOPED_TRACE(testing::Message() << "height " << height);
    LightScene scene;
    UsePeriodicPlot(scene, height);
    UseEvenSky(scene);
    // What a ray brings back: a power of two, so that the sums are exact.
    for (int i = 0; i < 181; ++i) scene.sky.samples[i].radiance = 0.5f;
    scene.settings.rays_from_objects = true;
    scene.settings.ray_density = 4e5f;
    Query query = {};
    query.emission_origin[0] = 0.4f;
    query.emission_origin[1] = 0.01f;
    query.emission_origin[2] = 0.4f;
    query.emission_normal[1] = 1;
    query.emission_edge1[0] = 0.2f;
    query.emission_edge2[2] = 0.2f;
    query.emission_area = 0.04f;
    float answer[MAX_SPECTRUM_SAMPLES] = {};
    ASSERT_TRUE(ShootFromQuery(scene, query, answer).ok());
    // Every ray reaches the sky and brings back 0.5; a shallow one wraps round
    // the sides many times on its way, and not one in ten thousand is lost.
    EXPECT_GT(query.ray_counts[0], 50000);
    EXPECT_LE(answer[0], 0.5f);
    EXPECT_GT(answer[0], 0.5f * (1 - 1e-4f));
  }
}

}  // namespace

}  // namespace lumvera
