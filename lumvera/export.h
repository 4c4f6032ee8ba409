// LUMVERA_API marks what the shared library exports: the face's classes and
// free functions. Everything else in it stays hidden.
#pragma once

// LUMVERA_STATIC: compiled into or used from the static library, where there
// is nothing to export or import. LUMVERA_BUILDING_SHARED: compiling the
// shared library itself. Neither: a caller of the shared library.
#if defined(LUMVERA_STATIC)
#define LUMVERA_API
#elif defined(_WIN32) || defined(__CYGWIN__)
#if defined(LUMVERA_BUILDING_SHARED)
#define LUMVERA_API __declspec(dllexport)
#else
#define LUMVERA_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define LUMVERA_API __attribute__((visibility("default")))
#else
#define LUMVERA_API
#endif
