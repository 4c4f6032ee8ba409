// three.js as the 3-D page carries it: the npm package "three" at the version the build
// pins, taken into lumvera-run when it is built, or absent when it was not there then.
#pragma once

#include <string>
#include <string_view>

namespace lumvera {

struct ThreeLibrary {
  bool present = false;
  std::string_view version;
  std::string_view module;          // build/three.module.min.js
  std::string_view orbit_controls;  // examples/jsm/controls/OrbitControls.js
  std::string_view licence;         // LICENSE
};

ThreeLibrary EmbeddedThreeLibrary();

// Why --view-3d cannot be used, "" when it can.
std::string View3dUnavailable();

}  // namespace lumvera
