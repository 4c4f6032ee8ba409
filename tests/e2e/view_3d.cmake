# lumvera-run's 3-D page in a real headless Chromium (skipped with a note when Chromium or
# the page's three.js is missing); the page, table and screenshot stay in the build tree.
find_package(Python3 COMPONENTS Interpreter QUIET)
if(TARGET lumvera-run AND TARGET Lumvera AND Python3_Interpreter_FOUND)
  add_test(NAME View3d.ChromiumShowsTheExampleCanopy
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/view_3d_browser_test.py
            $<TARGET_FILE:lumvera-run> ${PROJECT_SOURCE_DIR}/examples
            ${CMAKE_CURRENT_BINARY_DIR}/view_3d)
  set_tests_properties(View3d.ChromiumShowsTheExampleCanopy PROPERTIES
    SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
