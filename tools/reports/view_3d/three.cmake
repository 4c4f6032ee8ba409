# The 3-D page's files, embedded into lumvera-run by the assembler: its own script, style
# and markup, and three.js from the npm package "three" at the pinned version, looked for
# where `npm install --prefix . three@VERSION` puts it in the source tree (.ci/run and the
# README install it so). Without it lumvera-run builds, and --view-3d says what is missing.
set(LUMVERA_THREE_VERSION 0.170.0)
set(LUMVERA_THREE_DIR "${PROJECT_SOURCE_DIR}/node_modules/three" CACHE PATH
  "The npm package three ${LUMVERA_THREE_VERSION} for lumvera-run --view-3d")

set(viewer_dir ${CMAKE_CURRENT_SOURCE_DIR}/view_3d)
set_source_files_properties(view_3d_page.cpp PROPERTIES
  COMPILE_DEFINITIONS "LUMVERA_VIEWER_SCRIPT=\"${viewer_dir}/viewer.js\";LUMVERA_VIEWER_STYLE=\"${viewer_dir}/viewer.css\";LUMVERA_VIEWER_BODY=\"${viewer_dir}/viewer.html\""
  OBJECT_DEPENDS "${viewer_dir}/viewer.js;${viewer_dir}/viewer.css;${viewer_dir}/viewer.html")

set(three_files
  ${LUMVERA_THREE_DIR}/build/three.module.min.js
  ${LUMVERA_THREE_DIR}/examples/jsm/controls/OrbitControls.js
  ${LUMVERA_THREE_DIR}/LICENSE)
set(three_found_version "")
if(EXISTS ${LUMVERA_THREE_DIR}/package.json)
  file(READ ${LUMVERA_THREE_DIR}/package.json three_package)
  string(JSON three_found_version ERROR_VARIABLE three_json_error GET "${three_package}" version)
endif()
set(three_usable TRUE)
foreach(file IN LISTS three_files)
  if(NOT EXISTS ${file})
    set(three_usable FALSE)
  endif()
endforeach()
set(three_definitions "LUMVERA_THREE_VERSION=\"${LUMVERA_THREE_VERSION}\"")
if(three_usable AND three_found_version STREQUAL LUMVERA_THREE_VERSION)
  list(GET three_files 0 three_module)
  list(GET three_files 1 three_orbit_controls)
  list(GET three_files 2 three_licence)
  list(APPEND three_definitions
    "LUMVERA_THREE_MODULE=\"${three_module}\""
    "LUMVERA_THREE_ORBIT_CONTROLS=\"${three_orbit_controls}\""
    "LUMVERA_THREE_LICENCE=\"${three_licence}\"")
  set_source_files_properties(view_3d_library.cpp PROPERTIES OBJECT_DEPENDS "${three_files}")
  message(STATUS "lumvera-run --view-3d: three.js ${LUMVERA_THREE_VERSION} from ${LUMVERA_THREE_DIR}")
else()
  message(STATUS "lumvera-run --view-3d: three.js ${LUMVERA_THREE_VERSION} not found in "
    "${LUMVERA_THREE_DIR} (found: '${three_found_version}'); lumvera-run is built without it. "
    "Run 'npm install --prefix . three@${LUMVERA_THREE_VERSION}' in the source tree.")
endif()
set_source_files_properties(view_3d_library.cpp PROPERTIES COMPILE_DEFINITIONS "${three_definitions}")
