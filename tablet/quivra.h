// Quivra: pen-tablet input for interactive programs. The caller's view of the library: the
// PenSample record, the Quivra interface and the exported factory getQuivraImpl.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#if defined(QUIVRA_BUILDING)
#define QUIVRA_EXPORT __declspec(dllexport)
#else
#define QUIVRA_EXPORT __declspec(dllimport)
#endif
#else
#define QUIVRA_EXPORT __attribute__((visibility("default")))
#endif

// One pen sample, filled by ReadSample.
struct PenSample {
  std::int32_t screen_x;  // in the virtual screen, y turned over (see Quivra::Open)
  std::int32_t screen_y;
  std::int32_t client_x;  // the same point in the client coordinates of the window
  std::int32_t client_y;
  float azimuth;          // degrees, 0 up to 360; written only when HasOrientation() is 1
  float altitude;         // degrees, up to 90; written only when HasOrientation() is 1
  double pressure;        // 0 up to 1; meaningful only when HasPressure() is 1
  std::uint32_t cursor;   // WinTab cursor number of the packet
  std::uint32_t buttons;  // WinTab button state of the packet
};

// A pen tablet opened for one window. The order of the virtual operations is part of the
// library's binary interface: never reorder or insert.
class Quivra {
 public:
  virtual ~Quivra() = default;

  // Opens a tablet context for `window` (an HWND on Windows). `system_cursor` lets the pen move
  // the system cursor too; `without_messages` keeps WinTab from posting packet messages to the
  // window. Returns false when there is no tablet service or the context was refused.
  virtual bool Open(void* window, bool system_cursor, bool without_messages) = 0;

  // 1 when the pen reports azimuth and altitude, 1 when it reports pressure; set by Open.
  virtual unsigned char HasOrientation() = 0;
  virtual unsigned char HasPressure() = 0;

  // Takes the oldest waiting pen packet into `sample` and drops any others still waiting.
  // Returns false, leaving `sample` alone, when no packet is waiting. Throws the int 0 when the
  // point cannot be mapped to the window; `sample` then holds only its screen fields.
  virtual bool ReadSample(PenSample& sample) = 0;
};

// Returns a new tablet object owned by the caller (destroy it with delete), or none when memory
// is exhausted. Exported undecorated, for GetProcAddress / dlsym by the name "getQuivraImpl".
extern "C" QUIVRA_EXPORT Quivra* getQuivraImpl(void);
