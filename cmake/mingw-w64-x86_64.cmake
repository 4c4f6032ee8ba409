# Cross-building for 64-bit Windows from Linux with Debian's mingw-w64, posix-threads
# flavour (std::thread needs it). Programs are linked statically against the compiler's
# runtime, so they need nothing beyond the C runtime and the system's own DLLs, and they
# run under Wine through the emulator below (ctest and GoogleTest's discovery use it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Large test files exceed the default COFF section count; M_PI and friends as the GNU C
# library gives them on Linux.
set(CMAKE_C_FLAGS_INIT "-Wa,-mbig-obj -D_USE_MATH_DEFINES")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-mbig-obj -D_USE_MATH_DEFINES")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Every Windows program, test and discovery run goes through Wine, with a prefix of
# the build's own, and with the build's stand-in tools (tests/windows) on its PATH.
set(LUMVERA_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH
    "Wine prefix in which the Windows programs and tests run")
set(LUMVERA_WINDOWS_TOOLS_DIRECTORY "${CMAKE_BINARY_DIR}/tests/tools")
set(CMAKE_CROSSCOMPILING_EMULATOR
    env "WINEPATH=Z:${LUMVERA_WINDOWS_TOOLS_DIRECTORY}"
    "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh" "${LUMVERA_WINEPREFIX}")
