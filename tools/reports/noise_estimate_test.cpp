// The absorptance an organ's materials give it, and the one warning about organs
// with too few rays.
#include "tools/reports/noise_estimate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "field/specification_file.h"
#include "light/light_scene.h"
#include "specification/directive_table.h"

namespace lumvera {

namespace {

// A leaf without usemtl gets the leaf top material on both sides (it keeps 10 % by
// default); usemtl 3 the first "material" line once a material parameter is set.
TEST(NoiseEstimateTest, AbsorptanceComesFromTheMaterialsTheFieldGives) {
  LightScene light;
  FieldSettings& field_settings = light.settings;
  SetDefaultSettings(light);
  field_settings.material_count = 3;
  field_settings.material_table[2].reflectance[0] = 0.3f;
  field_settings.material_table[2].transmittance[0] = 0.2f;
  ObjScene scene;
  scene.material_names = {"3"};
  Organ organ;
  organ.material = 0;
  EXPECT_NEAR(OrganAbsorptance(organ, scene, field_settings)[0], 0.1, 1e-6);
  field_settings.material_parameter = 1;
  EXPECT_NEAR(OrganAbsorptance(organ, scene, field_settings)[0], 0.5, 1e-6);
}

TEST(NoiseEstimateTest, OneWarningNamesTheNoisyOrgansAndTheDensityThatWouldDo) {
  std::vector<NoisyOrgan> organs = {{"big", {true, 0.02}, 1}};
  EXPECT_EQ(FewRaysWarning(organs, 500, 1), "");
  for (int i = 1; i <= 7; ++i) organs.push_back({"tiny" + std::to_string(i), {false, 0}, 1e-6});
  organs.push_back({"shaded", {true, 0.8}, 0.1});
  // Unlit tiny leaves: 25 rays on 1e-6 under full light need 2.5e7 per unit area.
  EXPECT_EQ(FewRaysWarning(organs, 500, 1),
            "8 organs got too few rays for a value to trust (noise above 20 %, or no light at "
            "all): tiny1, tiny2, tiny3, tiny4, tiny5 and 3 more; a ray density of at least "
            "25000000 (now 500) would bring them within 20 %");
  // Four times the noise takes sixteen times the rays.
  EXPECT_EQ(FewRaysWarning({{"shaded", {true, 0.8}, 0.1}}, 500, 1),
            "1 organ got too few rays for a value to trust (noise above 20 %, or no light at "
            "all): shaded; a ray density of at least 8000 (now 500) would bring it within 20 %");
}

}  // namespace

}  // namespace lumvera
