// The three.js files embedded at build time; the build defines their paths only when
// it found the pinned package.
#include "tools/reports/view_3d_library.h"

#include "tools/reports/embedded_file.h"

namespace lumvera {

#ifdef LUMVERA_THREE_MODULE
// Only LUMVERA_THREE_MODULE is tested, so the other two paths must be defined whenever it is.
LUMVERA_EMBED_FILE(lumvera_three_module, LUMVERA_THREE_MODULE)
LUMVERA_EMBED_FILE(lumvera_three_orbit_controls, LUMVERA_THREE_ORBIT_CONTROLS)
LUMVERA_EMBED_FILE(lumvera_three_licence, LUMVERA_THREE_LICENCE)
#endif

ThreeLibrary EmbeddedThreeLibrary() {
  ThreeLibrary library;
  // The version is set outside the #ifdef, so a build without three.js still knows which version
  // to name in the install advice.
  library.version = LUMVERA_THREE_VERSION;
#ifdef LUMVERA_THREE_MODULE
  library.present = true;
  library.module = lumvera_three_module_text();
  library.orbit_controls = lumvera_three_orbit_controls_text();
  library.licence = lumvera_three_licence_text();
#endif
  return library;
}

std::string View3dUnavailable() {
  const ThreeLibrary library = EmbeddedThreeLibrary();
  // An empty string means --view-3d can be used; WriteView3dPage, on a missing library, reports
  // this text as its error.
  if (library.present) return "";
  const std::string version(library.version);
  return "--view-3d is not available: lumvera-run was built without three.js (the npm package "
         "three " +
         version + "); install it in the source tree with 'npm install --prefix . three@" +
         version + "' and build again";
}

}  // namespace lumvera
